// The path a rule should use for a tree leaf. Most kinds take the leaf's own "path"; Ember+ trees
// carry numeric paths there, while the node is addressed by names from its "Ember+" root folder
// down, each run of white space in a name folded to one "-".
export function pickPath(kind: string, path: string, names: string): string {
  if (kind !== 'ember-plus') return path;
  return names.replace(/[ \t\r\n]+/g, '-');
}
