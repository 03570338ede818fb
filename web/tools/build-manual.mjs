// Builds the user manual: one self-contained HTML page per language from manual/<lang>.html
// (the body text), with the style sheet inlined and a table of contents made from the <h2>
// and <h3> headings. Output: <out>/manual/user_manual_<lang>.html.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..');
const out = path.resolve(root, process.env.TVQ_WEB_OUT || 'dist', 'manual');
const LANGS = ['de', 'en', 'es', 'fr', 'it', 'nl', 'pt'];
const TITLES = {
  de: 'Benutzerhandbuch', en: 'User manual', es: 'Manual de usuario', fr: 'Manuel d’utilisation',
  it: 'Manuale utente', nl: 'Gebruikershandleiding', pt: 'Manual do utilizador',
};
const TOC = { de: 'Inhalt', en: 'Contents', es: 'Índice', fr: 'Sommaire', it: 'Indice', nl: 'Inhoud', pt: 'Índice' };
const css = fs.readFileSync(path.join(root, 'manual', 'manual.css'), 'utf8');

function slug(text, used) {
  let s = text.toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/<[^>]+>/g, '')
    .replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '') || 'section';
  let k = s;
  for (let i = 2; used.has(k); i++) k = `${s}-${i}`;
  used.add(k);
  return k;
}

fs.mkdirSync(out, { recursive: true });
for (const lang of LANGS) {
  const src = path.join(root, 'manual', `${lang}.html`);
  let body = fs.readFileSync(src, 'utf8');
  const used = new Set();
  const toc = [];
  body = body.replace(/<h([23])>([\s\S]*?)<\/h\1>/g, (_m, level, inner) => {
    const id = slug(inner, used);
    toc.push({ level: Number(level), id, text: inner.replace(/<[^>]+>/g, '') });
    return `<h${level} id="${id}">${inner}</h${level}>`;
  });
  const tocHtml = toc
    .map((e) => `<li class="toc-${e.level}"><a href="#${e.id}">${e.text}</a></li>`)
    .join('\n');
  const langLinks = LANGS.map((l) =>
    l === lang ? `<b>${l.toUpperCase()}</b>` : `<a href="user_manual_${l}.html" hreflang="${l}">${l.toUpperCase()}</a>`,
  ).join(' · ');
  const page = `<!doctype html>
<html lang="${lang}">
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width, initial-scale=1.0">
<meta name="color-scheme" content="dark light">
<title>Tolvareen – ${TITLES[lang]}</title>
<style>
${css}
</style>
</head>
<body>
<header class="top"><span class="brand">Norvelcom Tolvareen</span><nav class="langs">${langLinks}</nav></header>
<div class="layout">
<nav class="toc"><h2 class="toc-title">${TOC[lang]}</h2><ul>
${tocHtml}
</ul></nav>
<main>
<h1>Tolvareen – ${TITLES[lang]}</h1>
${body}
</main>
</div>
</body>
</html>
`;
  fs.writeFileSync(path.join(out, `user_manual_${lang}.html`), page);
}
console.log(`build-manual: ${LANGS.length} pages in ${out}`);
