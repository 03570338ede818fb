// The keyboard's place when nothing else has it (a dialog closed, a login done): the screen's
// heading, else the screen itself, never the page body.
export function focusScreenHeading(): void {
  const target = document.querySelector<HTMLElement>('main h1') ?? document.getElementById('main');
  if (target && !target.hasAttribute('tabindex') && !/^(INPUT|SELECT|TEXTAREA|BUTTON|A)$/.test(target.tagName)) target.tabIndex = -1;
  target?.focus();
}
