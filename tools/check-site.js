// Loads every page of the built site in headless Chromium, as a visitor's
// browser would from the files alone, and checks what the visitor sees:
// each page's title and main content, the usage and examples on maxLE's
// reference page, the Get started article's loop checked against
// findInterval and timed, the Rcpp article's recipe run and timed when
// the site was built, every image loaded (and some on the home and
// benchmark pages), every link inside the site resolving to a file (and
// anchor) of the site, and no error loading a local resource. Requests to other hosts (the CDNs that
// pkgdown's pages use) are not made: they are listed, not failed on. Saves
// screenshots of the home page, maxLE's page, the Get started article and
// the Benchmarks article.
//   node tools/check-site.js SITE SCREENSHOTS   (puppeteer-core on NODE_PATH)
'use strict';
const fs = require('fs');
const path = require('path');
const url = require('url');
const puppeteer = require('puppeteer-core');

const [site, shots] = process.argv.slice(2).map((p) => path.resolve(p));
const failures = [];
const fail = (page, what) => failures.push(`${page}: ${what}`);

function htmlPages(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) return htmlPages(p);
    return e.name.endsWith('.html') ? [p] : [];
  });
}

// The file of the site that a file:// URL names, or null when there is none.
function siteFile(href) {
  const file = url.fileURLToPath(href.split('#')[0].split('?')[0]);
  if (path.relative(site, file).startsWith('..')) return null;
  if (fs.existsSync(file) && fs.statSync(file).isDirectory()) {
    const index = path.join(file, 'index.html');
    return fs.existsSync(index) ? index : null;
  }
  return fs.existsSync(file) ? file : null;
}

(async () => {
  const args = ['--headless=new', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--disable-quic', '--disable-gpu',
    '--allow-file-access-from-files'];
  if (process.geteuid && process.geteuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
  });
  const external = new Map(); // URL -> number of pages that asked for it
  const ids = new Map(); // page file -> its element ids
  const links = []; // [page, href] of every link to a page of the site
  const pages = htmlPages(site).sort();
  // Pages that must be there, beside whatever else the site has.
  for (const needed of ['index.html', 'reference/maxLE.html', 'articles/quorvel.html',
    'articles/many-values-rcpp.html', 'articles/benchmarks.html']) {
    if (!pages.includes(path.join(site, needed))) fail(needed, 'page missing');
  }

  for (const file of pages) {
    const name = path.relative(site, file);
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    await page.setRequestInterception(true);
    const localErrors = [];
    page.on('request', (req) => {
      if (req.url().startsWith('file:') || req.url().startsWith('data:')) return req.continue();
      external.set(req.url(), (external.get(req.url()) || 0) + 1);
      return req.abort('internetdisconnected');
    });
    page.on('requestfailed', (req) => {
      if (req.url().startsWith('file:')) localErrors.push(`${req.url()} (${req.failure().errorText})`);
    });
    page.on('console', (msg) => {
      const where = msg.location() && msg.location().url;
      if (msg.type() === 'error' && where && where.startsWith('file:') &&
          /Failed to load resource/.test(msg.text())) localErrors.push(`${where}: ${msg.text()}`);
    });
    await page.goto(url.pathToFileURL(file).href, { waitUntil: 'load', timeout: 60000 });

    const seen = await page.evaluate(() => {
      const main = document.querySelector('main');
      const section = (id) => {
        const h = document.getElementById(id);
        return h ? h.parentElement.innerText : '';
      };
      return {
        title: document.title.trim(),
        h1: (document.querySelector('main h1') || { innerText: '' }).innerText.trim(),
        mainText: main ? main.innerText.trim().length : 0,
        images: [...document.images].map((i) => ({ src: i.currentSrc || i.src, width: i.naturalWidth })),
        links: [...document.querySelectorAll('a[href]')].map((a) => a.href),
        ids: [...document.querySelectorAll('[id]')].map((e) => e.id)
          .concat([...document.querySelectorAll('a[name]')].map((a) => a.name)),
        usage: section('ref-usage'),
        examples: section('ref-examples'),
        traps: section('traps'),
        mainHtml: main ? main.innerHTML : '',
        navbar: [...document.querySelectorAll('nav a[href]')].map((a) => [a.innerText.trim(), a.href]),
      };
    });
    ids.set(file, new Set(seen.ids));
    for (const href of seen.links) if (href.startsWith('file:')) links.push([name, href]);

    if (!seen.title) fail(name, 'no title');
    if (!seen.h1 || seen.mainText < 20) {
      fail(name, `main content missing (h1 "${seen.h1}", ${seen.mainText} characters)`);
    }
    for (const e of localErrors) fail(name, `local resource failed: ${e}`);
    // Every image on every page; the home page and the benchmarks have some.
    for (const img of seen.images) if (img.width === 0) fail(name, `image not loaded: ${img.src}`);
    if (['index.html', 'articles/benchmarks.html'].includes(name)) {
      if (seen.images.length === 0) fail(name, 'no image');
      console.log(`${name}: ${seen.images.length} images, ` +
        `${seen.images.filter((i) => i.width > 0).length} loaded`);
    }
    if (name === 'reference/maxLE.html') {
      if (!/maxLE\(x, y\)/.test(seen.usage)) fail(name, 'usage does not show maxLE(x, y)');
      if (!/maxLE\(x, 2\)/.test(seen.examples) || !/#> \[1\] 4/.test(seen.examples)) {
        fail(name, 'examples or their output missing');
      }
      if (!/is\.unsorted/.test(seen.traps)) fail(name, 'the Traps section is missing');
    }
    if (!seen.navbar.some(([text, href]) => text === 'Get started' &&
        href.endsWith('/articles/quorvel.html'))) {
      fail(name, 'no "Get started" link to articles/quorvel.html in the navbar');
    }
    if (name === 'articles/quorvel.html') {
      // The loop's answers equal findInterval's, and its times were taken
      // when the site was built: a table with both rows.
      if (!/identical\(answers\$maxLE, answers\$findInterval\)/.test(seen.mainHtml.replace(/<[^>]+>/g, '')) ||
          !/#&gt; \[1\] TRUE/.test(seen.mainHtml)) {
        fail(name, 'the check against findInterval or its TRUE is missing');
      }
      if (!/<table[\s\S]*maxLE[\s\S]*findInterval[\s\S]*<\/table>/.test(seen.mainHtml)) {
        fail(name, 'the table of times is missing');
      }
    }
    if (name === 'articles/many-values-rcpp.html') {
      // The recipe ran when the site was built: compiled, its indexes
      // usable, its table of times with the three ways in it.
      const text = seen.mainHtml.replace(/<[^>]+>/g, '');
      if (/Not run here/.test(text)) fail(name, 'the recipe did not run where the site was built');
      if (!/#&gt; \[1\] TRUE TRUE TRUE TRUE/.test(seen.mainHtml)) {
        fail(name, 'the indexes of the timed vectors are not shown usable');
      }
      if (!/<table[\s\S]*findInterval[\s\S]*positions_each[\s\S]*positions_indexed[\s\S]*<\/table>/.test(seen.mainHtml)) {
        fail(name, 'the table of times is missing');
      }
    }
    const shot = { 'index.html': 'home', 'reference/maxLE.html': 'reference-maxLE',
      'articles/quorvel.html': 'article-get-started',
      'articles/many-values-rcpp.html': 'article-rcpp',
      'articles/benchmarks.html': 'article-benchmarks' }[name];
    if (shot) {
      await page.screenshot({ path: path.join(shots, `${shot}.png`) });
      await page.screenshot({ path: path.join(shots, `${shot}-full.png`), fullPage: true });
    }
    console.log(`${name}: "${seen.title}"`);
    await page.close();
  }
  await browser.close();

  for (const [from, href] of links) {
    const target = siteFile(href);
    if (!target) { fail(from, `link to no file of the site: ${href}`); continue; }
    const anchor = href.includes('#') ? decodeURIComponent(href.split('#')[1]) : '';
    if (anchor && target.endsWith('.html') && ids.has(target) && !ids.get(target).has(anchor)) {
      fail(from, `link to a missing anchor: ${href}`);
    }
  }
  console.log(`${pages.length} pages, ${links.length} links inside the site checked`);
  console.log(`not loaded, from other hosts (${external.size}):`);
  for (const u of [...external.keys()].sort()) console.log(`  ${u}`);
  for (const f of failures) console.log(`FAILED ${f}`);
  console.log(`screenshots: ${shots}`);
  process.exit(failures.length ? 1 : 0);
})().catch((e) => { console.error(e); process.exit(1); });
