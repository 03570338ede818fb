import { t } from '../i18n';
import { Notice, labelColumns } from '../components/ui';
import { useLiveList, type RavennaDevice } from './danteData';
import { dt } from './danteTexts';

export function RavennaScreen() {
  const [list, err] = useLiveList<RavennaDevice>('/api/ravenna/devices', ['tolvareen.ravenna.devices']);
  return (
    <section class="screen">
      <div class="screen-head">
        <h1>{t('nav_ravenna')}</h1>
      </div>
      <Notice kind="error" text={err} />
      {list.length === 0 ? (
        <p class="muted" data-testid="ravenna-empty">
          {dt('ravenna_empty')}
        </p>
      ) : (
        <div class="table-wrap">
          <table class="table stack" ref={labelColumns} data-testid="ravenna-devices">
            <thead>
              <tr>
                <th>{dt('name')}</th>
                <th>{dt('address')}</th>
                <th>{dt('port')}</th>
                <th>{dt('service_type')}</th>
                <th>{dt('instance')}</th>
              </tr>
            </thead>
            <tbody>
              {list.map((d) => (
                <tr key={d.instance} data-instance={d.instance}>
                  <td>{d.name}</td>
                  <td class="mono">{d.ip}</td>
                  <td>{d.port}</td>
                  <td class="mono small">{d.serviceType}</td>
                  <td class="mono small">{d.instance}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </section>
  );
}
