// A static server of a site folder on 127.0.0.1 (a free port), for the page's checks.
// extra maps paths to bodies served beside the site's files.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png'};

export async function serveSite(site, extra = {}) {
  const server = http.createServer((request, response) => {
    const asked = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const name = asked === '/' ? '/index.html' : asked;
    let body = extra[name];
    if (!body) {
      const file = path.join(site, path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
      if (fs.existsSync(file) && fs.statSync(file).isFile()) body = fs.readFileSync(file);
    }
    if (!body) {
      response.writeHead(404).end('not found');
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(name)] || 'application/octet-stream',
                             'Content-Length': body.length});
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {server, base: `http://127.0.0.1:${server.address().port}/`};
}
