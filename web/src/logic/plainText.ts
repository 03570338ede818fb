import { withSourcesNamed } from './addresses';

// A text of the service as plain text: its log lines write control characters as "\xNN", so
// line breaks come back as breaks and tabs as tabs; other control characters become spaces. The
// address of a rule without a source reads as words.
export function plainText(text: string): string {
  return withSourcesNamed(text).replace(/\\x([0-1][0-9A-F]|7F)/g, (_m, hex: string) => {
    const c = parseInt(hex, 16);
    if (c === 0x0a) return '\n';
    if (c === 0x09) return '\t';
    return c === 0x0d ? '' : ' ';
  });
}
