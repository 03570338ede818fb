// The layout check the browser tests run in the page (page.evaluate(misfits)): it needs nothing
// from outside the page.
// What a screen shows that does not fit: the document wider than the window; a visible control
// outside the window or cut by a box around it that clips or scrolls sideways; a column head of a
// list, or a name in its first column, cut short. Each finding names the control.
export function misfits() {
  const found = [];
  const width = window.innerWidth;
  if (document.documentElement.scrollWidth > width) found.push(`document ${document.documentElement.scrollWidth} px wide in a ${width} px window`);
  const name = (el) => (el.getAttribute('aria-label') || el.textContent || el.getAttribute('placeholder') || el.tagName).trim().slice(0, 40);
  const visible = (el) => {
    const r = el.getBoundingClientRect();
    const style = getComputedStyle(el);
    return r.width > 0 && r.height > 0 && style.visibility !== 'hidden' && !el.closest('.sr-only');
  };
  for (const el of document.querySelectorAll('button, select, input:not([type=file]):not([type=checkbox]):not([type=radio]), a.button, .topbar a')) {
    if (!visible(el)) continue;
    const r = el.getBoundingClientRect();
    if (r.left < -0.5 || r.right > width + 0.5) {
      found.push(`"${name(el)}" at ${Math.round(r.left)}…${Math.round(r.right)} px`);
      continue;
    }
    for (let box = el.parentElement; box && box !== document.body; box = box.parentElement) {
      const style = getComputedStyle(box);
      const b = box.getBoundingClientRect();
      if (style.overflowX !== 'visible' && (r.left < b.left - 0.5 || r.right > b.right + 0.5)) {
        found.push(`"${name(el)}" cut by its box (${Math.round(r.left)}…${Math.round(r.right)} px in ${Math.round(b.left)}…${Math.round(b.right)} px)`);
        break;
      }
      // A dialog lies over the page: the boxes around it do not cut it.
      if (style.position === 'fixed') break;
    }
    if (el.tagName === 'BUTTON' && el.scrollWidth > el.clientWidth + 1) found.push(`"${name(el)}" wider than its button`);
  }
  for (const head of document.querySelectorAll('[role=columnheader], .table th')) {
    if (!visible(head) || !head.textContent.trim()) continue;
    if (head.scrollWidth > head.clientWidth + 1) found.push(`column "${name(head)}" cut short`);
  }
  for (const first of document.querySelectorAll('[role=row] > [role=gridcell]:first-child')) {
    const cell = first.classList.contains('ellipsis') ? first : first.querySelector('.ellipsis');
    if (cell && visible(cell) && cell.scrollWidth > cell.clientWidth + 1) found.push(`name "${cell.textContent.trim()}" cut short`);
  }
  // A list cell with text that its row does not show: squeezed to nothing or pushed past the row.
  for (const cell of document.querySelectorAll('[role=row] > [role=gridcell]')) {
    if (!cell.textContent.trim() || getComputedStyle(cell).display === 'none') continue;
    const r = cell.getBoundingClientRect();
    const row = cell.parentElement.getBoundingClientRect();
    if (row.width > 0 && (r.width < 1 || r.right > row.right + 0.5)) found.push(`cell "${name(cell)}" not shown in its row`);
  }
  return found;
}
