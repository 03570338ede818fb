// Ember+ provider for the ember-plus node tests, built on the node-emberplus package
// (installed from package.json/package-lock.json into a folder under the build tree).
// Usage: node provider.js <modules dir> <host> <port> <tree.json> [reply delay ms]
// With a reply delay every request a consumer sends is handled that many milliseconds after it
// arrived (in arrival order), as a slow device answers.
// Prints "listening <port>" once it accepts connections, then answers one command per
// line on stdin with one line on stdout:
//   get <dotted path>            -> the parameter's value as JSON
//   set <dotted path> <json>     -> "ok" after the provider changed the value (subscribers are told)
//   history <dotted path>        -> JSON array of every value the parameter took by a consumer's set
//   keepalive                    -> "ok" after a KeepAlive request went to every connected consumer
//   stats                        -> JSON array of the consumers' statistics (KeepAlive counts)
//   clients                      -> number of connected consumers
//   directories                  -> {"root": n, "all": m}: GetDirectory requests received, on the root and in all
// Without a reply delay argument, TVQ_PEER_DELAY (seconds) in the environment gives it.
'use strict';
const path = require('path');
const fs = require('fs');
const readline = require('readline');

const [modulesDir, host, port, treeFile, delayArg] = process.argv.slice(2);
const replyDelayMs = delayArg ? Number(delayArg) : Number(process.env.TVQ_PEER_DELAY || 0) * 1000;
// TVQ_PEER_DELAY_FILE: the delay in seconds is read from that file at every request, so a test
// turns the provider silent, slow or prompt while it runs. "until <ms since the epoch>" in it
// holds every request until that moment, as a console that hangs and then answers all at once.
const delayFile = process.env.TVQ_PEER_DELAY_FILE || '';
function currentDelayMs() {
    if (delayFile) {
        try {
            const text = fs.readFileSync(delayFile, 'utf8').trim();
            const until = /^until (\d+)$/.exec(text);
            if (until) return Math.max(0, Number(until[1]) - Date.now());
            return Number(text || 0) * 1000;
        } catch (e) {
            // unreadable for a moment (being written): the fixed delay
        }
    }
    return replyDelayMs;
}
const ember = require(path.join(modulesDir, 'node-emberplus', 'lib', 'server', 'ember-server.js'));

const tree = ember.EmberServer.createTreeFromJSON(JSON.parse(fs.readFileSync(treeFile, 'utf8')));
const server = new ember.EmberServer({host, port: Number(port), tree});
const history = {};
const clients = new Set();
server.on('value-change', (parameter) => {
    const key = parameter.getPath();
    (history[key] = history[key] || []).push(parameter.value);
});
server.server.on('connection', (client) => {
    clients.add(client);
    client.on('disconnected', () => clients.delete(client));
});
const directories = {root: 0, all: 0};
server.on('event', (event) => {
    if (!/^getdirectory to /.test(event.txt)) return;
    directories.all++;
    if (/^getdirectory to root\(/.test(event.txt)) directories.root++;
});
if (replyDelayMs > 0 || delayFile) {
    const handleRoot = server.handleRoot.bind(server);
    server.handleRoot = (client, root) => {
        setTimeout(() => {
            try {
                handleRoot(client, root);
            } catch (e) {
                console.error('request failed', e.message);
            }
        }, currentDelayMs());
        return undefined;
    };
}
server.on('error', (e) => console.error('server error', e));
server.on('clientError', (e) => console.error('client error', e.error && e.error.message));

server.listen().then(() => console.log(`listening ${port}`), (e) => {
    console.log(`failed ${e.message}`);
    process.exit(1);
});

const lines = readline.createInterface({input: process.stdin});
lines.on('line', (line) => {
    const [command, target, ...rest] = line.trim().split(' ');
    try {
        if (command === 'get') {
            console.log(JSON.stringify(tree.getElementByPath(target).value));
        } else if (command === 'set') {
            server.setValue(tree.getElementByPath(target), JSON.parse(rest.join(' ')));
            console.log('ok');
        } else if (command === 'history') {
            console.log(JSON.stringify(history[target] || []));
        } else if (command === 'keepalive') {
            for (const c of clients) c.sendKeepAliveRequest();
            console.log('ok');
        } else if (command === 'stats') {
            console.log(JSON.stringify(server.getConnectedClients()));
        } else if (command === 'directories') {
            console.log(JSON.stringify(directories));
        } else if (command === 'clients') {
            console.log(String(clients.size));
        } else {
            console.log('unknown command');
        }
    } catch (e) {
        console.log(`error ${e.message}`);
    }
});
lines.on('close', () => process.exit(0));
