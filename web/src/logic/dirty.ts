// Whether a form differs from what it was opened with: its fields compared one by one (values
// are texts, numbers, booleans or small flat records of them).
export function formChanged<T extends object>(opened: T, now: T): boolean {
  const keys = new Set([...Object.keys(opened), ...Object.keys(now)]) as Set<keyof T>;
  for (const k of keys) {
    const a = opened[k];
    const b = now[k];
    if (a === b) continue;
    if (a && b && typeof a === 'object' && typeof b === 'object') {
      if (formChanged(a as object, b as object)) return true;
      continue;
    }
    return true;
  }
  return false;
}
