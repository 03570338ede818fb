// Runs an async job at most once at a time. A call while it runs asks for one more run after
// it (however many calls came meanwhile), so what changed during the run is still fetched,
// and a slow service is never sent a second copy of the same large request.
export function oneAtATime(job: () => Promise<void>): () => Promise<void> {
  let running: Promise<void> | null = null;
  let again = false;
  const run = (): Promise<void> => {
    if (running) {
      again = true;
      return running;
    }
    running = (async () => {
      try {
        do {
          again = false;
          try {
            await job();
          } catch {
            /* the job reports its own failures; the next call tries again */
          }
        } while (again);
      } finally {
        running = null;
      }
    })();
    return running;
  };
  return run;
}
