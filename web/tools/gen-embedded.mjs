// Turns the built web app (dist folder) into C++ sources: one HTTP handler class per file in
// tvq::embedded, the file bytes as arrays, and the path lookup. Outputs are only rewritten
// when their text changes, so an unchanged app does not recompile.
//
// usage: node gen-embedded.mjs <distDir> <outDir>
import fs from 'node:fs';
import path from 'node:path';

const [distDir, outDir] = process.argv.slice(2);
if (!distDir || !outDir) {
  console.error('usage: gen-embedded.mjs <distDir> <outDir>');
  process.exit(2);
}

const TYPES = {
  '.js': 'application/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.html': 'text/html; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.json': 'application/json; charset=utf-8',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};

function walk(dir, base = '') {
  const out = [];
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const rel = base + '/' + e.name;
    if (e.isDirectory()) out.push(...walk(path.join(dir, e.name), rel));
    else out.push(rel);
  }
  return out;
}

const files = walk(distDir);
// Lookup order: hashed assets (script, stylesheet, fonts), images and the start page, the
// manuals, then anything else.
function rank(p) {
  if (p.startsWith('/assets/')) {
    if (p.endsWith('.js')) return 0;
    if (p.endsWith('.css')) return 1;
    return 2;
  }
  if (p === '/norvelcom.svg') return 3;
  if (p === '/favicon.svg') return 4;
  if (p === '/index.html') return 5;
  if (p.startsWith('/manual/')) return 7;
  if (p === '/kestrabond.svg') return 8;
  return 9;
}
files.sort((a, b) => rank(a) - rank(b) || (a < b ? -1 : a > b ? 1 : 0));
if (!files.includes('/index.html')) {
  console.error('gen-embedded: no index.html in ' + distDir);
  process.exit(1);
}

const className = (p) => p.slice(1).replace(/[/.\-]/g, '_') + 'Handler';
for (const p of files) {
  if (!/^[A-Za-z0-9_/.\-]+$/.test(p)) {
    console.error('gen-embedded: unsupported file name ' + p);
    process.exit(1);
  }
}

const entries = files.map((p) => {
  const ext = path.extname(p).toLowerCase();
  return {
    path: p,
    cls: className(p),
    type: TYPES[ext] ?? 'application/octet-stream',
    cache: p.startsWith('/assets/') ? 'public, max-age=31536000, immutable' : 'no-cache',
    bytes: fs.readFileSync(path.join(distDir, p)),
  };
});

function hexArray(buf) {
  const parts = [];
  for (let i = 0; i < buf.length; i += 24) {
    parts.push(
      '    ' +
        Array.from(buf.subarray(i, i + 24), (b) => '0x' + b.toString(16).padStart(2, '0')).join(',') +
        ',',
    );
  }
  return parts.join('\n');
}

const header = '// Generated from the built web app by web/tools/gen-embedded.mjs. Do not edit.\n';

let data = header + '#include <cstddef>\n\nnamespace tvq::embedded::data {\n\n';
for (const e of entries) {
  data += `// ${e.path}\nextern const unsigned char ${e.cls}[];\nalignas(16) const unsigned char ${e.cls}[${e.bytes.length}] = {\n${hexArray(e.bytes)}\n};\n\n`;
}
data += '}  // namespace tvq::embedded::data\n';

let table = header;
table += '#include "EmbeddedReply.h"\n\n#include <Poco/Net/HTTPRequestHandler.h>\n#include <Poco/Net/HTTPServerRequest.h>\n#include <Poco/Net/HTTPServerResponse.h>\n\n#include <cstring>\n#include <string>\n\n';
table += 'namespace tvq::embedded {\n\nnamespace data {\n';
for (const e of entries) table += `extern const unsigned char ${e.cls}[];\n`;
table += '}  // namespace data\n\n';
for (const e of entries) {
  table += `// ${e.path}\nclass ${e.cls} final : public Poco::Net::HTTPRequestHandler {\npublic:\n    void handleRequest(Poco::Net::HTTPServerRequest&, Poco::Net::HTTPServerResponse& response) override {\n        writeEmbedded(response, data::${e.cls}, ${e.bytes.length}u, ${JSON.stringify(e.type)}, ${JSON.stringify(e.cache)});\n    }\n};\n\n`;
}
table += 'Poco::Net::HTTPRequestHandler* findHandler(const std::string& path) {\n    try {\n';
for (const e of entries) {
  const paths = e.path === '/index.html' ? ['/index.html', '/'] : [e.path];
  for (const p of paths) table += `        if (path == ${JSON.stringify(p)}) return new ${e.cls};\n`;
}
table += '    } catch (...) {\n    }\n    return nullptr;\n}\n\n}  // namespace tvq::embedded\n';

fs.mkdirSync(outDir, { recursive: true });
function writeIfChanged(name, text) {
  const f = path.join(outDir, name);
  if (fs.existsSync(f) && fs.readFileSync(f, 'utf8') === text) return;
  fs.writeFileSync(f, text);
}
writeIfChanged('EmbeddedData.cpp', data);
writeIfChanged('EmbeddedTable.cpp', table);
console.log(`gen-embedded: ${entries.length} files, ${entries.reduce((n, e) => n + e.bytes.length, 0)} bytes`);
