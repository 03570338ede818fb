#pragma once
// A script that describes everything a run can reach from its global without running
// user code: every object and function reachable through properties and prototypes (from
// the global, the API objects, and the intrinsics only instances lead to), each
// property's key, attributes, and value (getters and setters by identity, never called),
// plus the state kept outside properties (RegExp legacy statics, the symbol registry, what
// the built-ins return for fixed input). Two runs that see the same text saw the same
// built-ins; a run that changed anything shared makes the next one's text differ. The text
// has no '#' of its own: code naming a private member never runs on a shared global.
#include <string>

namespace tvq::test {

inline const std::string kBuiltinsFingerprint = R"JS(
const ownKeys = Reflect.ownKeys, describeOwn = Object.getOwnPropertyDescriptor;
const protoOf = Object.getPrototypeOf, extensible = Object.isExtensible;
const ids = new Map(), queue = [], lines = [];
const ref = v => {
    if (v === null) return 'null';
    const t = typeof v;
    if (t === 'object' || t === 'function') {
        if (!ids.has(v)) { ids.set(v, ids.size); queue.push(v); }
        return t[0] + '@' + ids.get(v);
    }
    if (t === 'symbol') return 'sym(' + String(v.description) + ')';
    if (t === 'number' && v !== v) return 'NaN';
    return t + ':' + String(v);
};
const keyText = k => typeof k === 'symbol' ? '[' + String(k.description) + ']' : k;
ref(globalThis);
ref(tvq);
ref(console);
const p = protoOf, reach = f => { try { ref(f()); } catch (e) {} };
reach(() => p(function* () {}));
reach(() => p(p(function* () {}).prototype));
reach(() => p(async function () {}));
reach(() => p(p(async function* () {}).prototype));
reach(() => p([][Symbol.iterator]()));
reach(() => p(new Map()[Symbol.iterator]()));
reach(() => p(new Set()[Symbol.iterator]()));
reach(() => p(''[Symbol.iterator]()));
reach(() => p(''.matchAll(/a/g)));
reach(() => p(Uint8Array));
reach(function () { 'use strict'; return describeOwn(arguments, 'callee').get; });
reach(() => { function tag(s) { return s; } return tag`x`; });
for (let i = 0; i < queue.length; ++i) {
    const o = queue[i];
    const parts = ['@' + i, 'proto=' + ref(protoOf(o)), extensible(o) ? 'ext' : 'fixed'];
    for (const k of ownKeys(o)) {
        if (o === globalThis && (k === 'value' || k === 'tvq' || k === 'console')) continue;
        const d = describeOwn(o, k);
        const flags = (d.writable ? 'w' : '') + (d.enumerable ? 'e' : '') + (d.configurable ? 'c' : '');
        parts.push(keyText(k) + ':' + flags + '=' +
                   ('value' in d ? ref(d.value) : 'get ' + ref(d.get) + ' set ' + ref(d.set)));
    }
    lines.push(parts.join(' '));
}
const observe = f => { try { return String(f()); } catch (e) { return 'threw ' + String(e); } };
lines.push(observe(() => [RegExp.$1, RegExp.$9, RegExp.lastMatch, RegExp.lastParen, RegExp.leftContext,
                          RegExp.rightContext, RegExp.input].join('|')));
lines.push(observe(() => Symbol.keyFor(Symbol.for('tvq')) + typeof ({})[Symbol.for('tvq')]));
lines.push(observe(() => [new Date(0).toISOString(), Math.max(1, 2), JSON.stringify({a: [1, 'b']}),
                          ' t '.trim(), [3, 1, 2].sort().join(), String(/a(b)/.exec('xab')),
                          (function () { return typeof this; })(), `${1}${'x'}`].join('|')));
lines.push(observe(() => { try { null.x; } catch (e) { return String(e) + '|' + e.constructor.name; } }));
lines.push(observe(() => { function* g() { yield 1; } return [...g()].join() + typeof g().next; }));
lines.push(observe(() => Function('return 1+1')() + eval('2+2') + [1, 2].map(x => x * 2).join()));
lines.push(observe(() => new Proxy({}, {}).x + String(Reflect.has({a: 1}, 'a'))));
lines.push(observe(() => Object.prototype.toString.call(null) + String({}) + String([1, [2]])));
lines.push(observe(() => typeof value + String(value)));
return lines.join('\n');
)JS";

} // namespace tvq::test
