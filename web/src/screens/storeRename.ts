// A store entry's rename. It sends the name alone over the entry as it is at the write (its value
// stays as its device or a rule wrote it last) with the version of the entry read just before;
// a rename someone else saved since the editor opened it is asked about, and asked again when
// one lands while the question is open. A value written by a device or rule moves no version
// and asks nothing. An entry deleted meanwhile is told as gone: the service refuses to make it again.
import { api, ApiError } from '../api';
import { checkStale, saveAsked, type StaleOutcome } from '../components/StaleSave';
import { st } from '../components/staleTexts';
import { t } from '../i18n';
import type { DataPoint } from '../logic/datapoints';
import { renameBody } from '../logic/storeRename';
import { withVersion } from '../logic/versions';

export type RenameOutcome = StaleOutcome<DataPoint> | { gone: true };

const isGone = (e: unknown): boolean => e instanceof ApiError && e.status === 404;

export async function renameStoreEntry(opts: {
  what: string;
  entry: DataPoint; // the entry as the editor shows it: its id and source
  openedName: string; // the name as the editor opened it (or last saved or took it)
  name: string;
  read: () => Promise<DataPoint | undefined>; // the entry as stored now, with its version
}): Promise<RenameOutcome> {
  const stored = await opts.read();
  if (!stored) return { gone: true };
  try {
    return await saveAsked<DataPoint>({
      stored,
      reread: async () => {
        const now = await opts.read();
        if (!now) throw new ApiError(404, st('gone_notice_plain'), null);
        return now;
      },
      ask: async (now, again) => {
        const o = await checkStale({
          again,
          what: opts.what,
          opened: { name: opts.openedName },
          stored: { name: now.name },
          form: { name: opts.name },
          fields: ['name'],
          label: () => t('name'),
          text: st('store_renamed_meanwhile'),
        });
        return 'save' in o ? { save: { ...now, ...o.save } } : 'theirs' in o ? { theirs: now } : o;
      },
      write: async (mine, basedOn) => {
        await api('POST', '/api/store/store', withVersion(renameBody(opts.entry, mine.name), basedOn));
      },
      current: (c) => c as DataPoint,
    });
  } catch (e) {
    if (isGone(e)) return { gone: true };
    throw e;
  }
}
