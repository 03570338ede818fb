// The role the service gave this login ("admin", "operator", "viewer"; a login of its own
// without a proxy is "admin"). Only an admin may change anything: the service refuses every
// other role's writes, and forms say so when they open.
let role = 'admin';

export function setRole(r: string | undefined): void {
  role = r || 'admin';
}

export function currentRole(): string {
  return role;
}

export const mayChange = (): boolean => role === 'admin';
