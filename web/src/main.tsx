import { render } from 'preact';
import './styles.css';
import { App } from './app';
import { getLang } from './i18n';
import { listenForOwnSaves } from './ownSaves';

document.documentElement.lang = getLang();
listenForOwnSaves();
render(<App />, document.getElementById('app')!);
