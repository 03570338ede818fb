import { render } from 'preact';
import './styles.css';
import { App } from './app';
import { getLang } from './i18n';

document.documentElement.lang = getLang();
render(<App />, document.getElementById('app')!);
