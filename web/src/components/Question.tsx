import { useEffect, useState } from 'preact/hooks';
import { t } from '../i18n';
import { Dialog } from './Dialog';

// A question whose answers each say what they do, in the app's own dialog: no answer hides
// behind "OK" or "Cancel"; the first answer has the focus. Cancel, Escape and × all answer null. One host in the app's shell
// shows it for every screen.

export interface Answer {
  id: string;
  label: string;
  primary?: boolean;
}

interface Asked {
  title: string;
  text: string[];
  answers: Answer[];
  answer: (id: string | null) => void;
}

let post: ((q: Asked | null) => void) | null = null;

export function askQuestion(q: { title: string; text: string[]; answers: Answer[] }): Promise<string | null> {
  return new Promise((resolve) => {
    if (!post) return resolve(null);
    post({ ...q, answer: resolve });
  });
}

export function QuestionHost() {
  const [q, setQ] = useState<Asked | null>(null);
  useEffect(() => {
    post = setQ;
    return () => {
      post = null;
    };
  }, []);
  if (!q) return null;
  const answer = (id: string | null) => {
    setQ(null);
    q.answer(id);
  };
  return (
    <Dialog title={q.title} onClose={() => answer(null)} testId="question">
      {q.text.map((p, i) => (
        <p key={i}>{p}</p>
      ))}
      <div class="row-actions">
        {q.answers.map((a) => (
          <button key={a.id} class={a.primary ? 'primary' : undefined} data-answer={a.id} onClick={() => answer(a.id)}>
            {a.label}
          </button>
        ))}
        <button data-answer="cancel" onClick={() => answer(null)}>
          {t('cancel')}
        </button>
      </div>
    </Dialog>
  );
}
