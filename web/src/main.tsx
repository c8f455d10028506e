import { render } from 'preact';
import { setToken } from './api';
import { takeToken } from './token';
import { App } from './App';
import './style.css';

setToken(takeToken());
render(<App />, document.getElementById('app')!);
