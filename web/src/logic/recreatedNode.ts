// What the screen says of a node created again after someone deleted it. It asks for its old id,
// so that the rules naming it reach it again; the service may give a new one instead (the old one
// taken meanwhile), and says which in its reply. A stored password or token is never read back:
// a node that had one has it again only when it was typed again.

// The id the service gave the node, from the reply of its creation; undefined when it names none.
export function createdId(reply: unknown): string | undefined {
  const id = reply && typeof reply === 'object' ? (reply as { id?: unknown }).id : undefined;
  return typeof id === 'string' && id !== '' ? id : undefined;
}

// Whether the node is back under its old id: only a reply that names exactly that id says so.
export const keptOldId = (oldId: string, reply: unknown): boolean => createdId(reply) === oldId;

// Whether the node created again lacks a password or token the deleted one had: it had one, and
// none was typed (in the form or in the question) nor removed on purpose.
export const secretMissing = (had: boolean, typed: string, removed: boolean): boolean => had && !typed && !removed;

export type RecreatedPart = 'recreated' | 'recreated_new_id' | 'rules_again' | 'rules_again_once_secret' | 'rules_still_old' | 'without_secret';

// The sentences, in order: what was created and what the rules naming the old id do now, then
// whether the password or token must be typed again. Rules are said to work again only when the
// node has its old id and lacks no secret it had.
export function recreatedStory(o: { sameId: boolean; ruleCount: number; secretMissing: boolean }): RecreatedPart[] {
  const first: RecreatedPart = !o.ruleCount
    ? o.sameId
      ? 'recreated'
      : 'recreated_new_id'
    : !o.sameId
      ? 'rules_still_old'
      : o.secretMissing
        ? 'rules_again_once_secret'
        : 'rules_again';
  return o.secretMissing ? [first, 'without_secret'] : [first];
}
