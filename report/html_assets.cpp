// The style sheet and the script of the site, written into it with every
// run so that the site needs nothing from outside its folder.
#include "platform/cp437.h"
#include "report/html.h"

namespace dv {
namespace {

// Holds the style sheet and the search script as text in the program and hands each out as a
// string view. The style sheet goes out exactly as it stands here. The script is a template: its
// first request copies it, puts the upper half of code page 437 in place of a marker and keeps the
// result for later requests. In a browser the script then loads the index files as script
// elements, which hand their data over by calling dvMeta, dvChunk and dvGrams, and it builds the
// result list from those records.
constexpr std::string_view kStyle =
    R"css(:root{color-scheme:light dark;--bg:#fff;--fg:#1b1b1b;--dim:#5f5f5f;--line:#d7d7d7;--link:#0b57b0;--mark:#fff3b0;--head:#f2f2f2}
@media (prefers-color-scheme:dark){:root{--bg:#141414;--fg:#e4e4e4;--dim:#a0a0a0;--line:#3a3a3a;--link:#8ab4f8;--mark:#4a3f00;--head:#1f1f1f}}
*{box-sizing:border-box}
body{margin:0;background:var(--bg);color:var(--fg);font:15px/1.4 system-ui,sans-serif}
header{display:flex;flex-wrap:wrap;gap:.5em 1em;align-items:center;padding:.6em 1em;border-bottom:1px solid var(--line);background:var(--head)}
header h1{font-size:1.2em;margin:0;flex:1 1 auto}
nav a,a{color:var(--link)}
main{padding:0 1em 2em}
h1{font-size:1.4em}
h2{font-size:1.1em}
.find input{font:inherit;padding:.35em .5em;width:22em;max-width:100%;border:1px solid var(--line);border-radius:4px;background:var(--bg);color:var(--fg)}
table{border-collapse:collapse;width:100%;margin:.3em 0}
th,td{text-align:left;padding:.15em .5em;border-bottom:1px solid var(--line);vertical-align:top}
th{font-weight:600;background:var(--head)}
td{font-variant-numeric:tabular-nums}
table.files td:nth-child(1),table.vols td:nth-child(1){white-space:nowrap;font-family:ui-monospace,monospace}
table.files td:nth-child(2),table.vols td:nth-child(3),table.vols td:nth-child(4),table.vols td:nth-child(5){text-align:right;white-space:nowrap}
table.files th:nth-child(2),table.vols th:nth-child(3),table.vols th:nth-child(4),table.vols th:nth-child(5){text-align:right}
table.files td:nth-child(3),table.files td:nth-child(4),table.vols td:nth-child(2){white-space:nowrap}
table.files td:nth-child(6),table.vols td:nth-child(7),.k,.n{color:var(--dim)}
tr.m td:nth-child(1){padding-left:2em}
tr.m td:nth-child(1)::before{content:"\21b3  ";color:var(--dim)}
details.dir{margin-left:1.2em}
details#d0{margin-left:0}
summary{cursor:pointer;padding:.15em 0}
summary .p,h2.p{font-family:ui-monospace,monospace;font-weight:600}
nav.parts a{margin-left:.6em}
:target,:target>td{background:var(--mark)}
dl.vol{display:grid;grid-template-columns:max-content 1fr;gap:.1em 1em}
dl.vol dt{color:var(--dim)}
dl.vol dd{margin:0}
#results ol{padding-left:1.5em}
#results li{margin:.25em 0}
#results li>*{margin-right:.6em}
#results .s,#results .t{font-variant-numeric:tabular-nums}
#results .w{color:var(--dim)}
#status{color:var(--dim)}
@media (max-width:600px){
 header{display:block}
 .find input{width:100%}
 table,thead,tbody,tr,th,td{display:block;width:100%}
 thead{display:none}
 tr{border-bottom:1px solid var(--line);padding:.3em 0}
 td{border:0;padding:0 .3em;text-align:left!important}
 table.files td:nth-child(2)::before{content:"Size "}
 table.vols td:nth-child(2)::before{content:"Indexed "}
 table.vols td:nth-child(3)::before{content:"Files "}
 table.vols td:nth-child(4)::before{content:"Space "}
 table.vols td:nth-child(5)::before{content:"Free "}
 td:empty{display:none}
 td::before{color:var(--dim)}
 details.dir{margin-left:.6em}
}
@media print{
 :root{--bg:#fff;--fg:#000;--dim:#444;--line:#999;--link:#000;--head:#fff}
 header form,#more{display:none}
 a{text-decoration:none}
 tr{break-inside:avoid}
}
)css";

// Matching works on folded text. The query *.txt becomes the pattern pair "*" and "TXT", and
// specPrefix makes "TXT" plus U+0001 of it, so prefixChunks keeps just the chunks whose key range
// can hold keys that start so. A pattern whose extension has a wildcard gives a shorter prefix and
// so more chunks. In wildMatch a "?" past the end of the text is passed over, so A? finds both A
// and AB. A term with a point but no wildcard has both a pattern and a word, counts as a text term
// and is met by either.
constexpr std::string_view kScript = R"js("use strict";
// The catalogue's search, in the page. A term holding '*' or '?' is a file
// pattern (as quick find takes it: NAME.EXT, '*' ends the walk, '?' is one
// character or none, a pattern that starts with '*' looks for the rest
// anywhere); any other term is a text looked for anywhere in the name,
// the extension, the comment or the category (as the text search does); a
// term with a '.' is both. A file is found when it matches every text term
// and, when there are patterns, one of them.
(function (root) {
  function fold(s) { return s.replace(/[a-z]+/g, function (m) { return m.toUpperCase(); }); }
  function foldChar(c) { return c >= "a" && c <= "z" ? c.toUpperCase() : c; }

  function wildMatch(p, t) {
    if (p.length > 1 && p[0] === "*") return fold(t).indexOf(p.slice(1)) >= 0;
    var i = 0;
    for (var k = 0; k < p.length; k++) {
      var c = p[k];
      if (c === "*") return true;
      if (c === "?") { if (i < t.length) i++; continue; }
      if (i >= t.length || foldChar(t[i]) !== c) return false;
      i++;
    }
    return i === t.length;
  }

  function splitFilespec(text) {
    var name = "", i = 0, wild = false;
    for (; i < text.length && text[i] !== "." && name.length < 8; i++) {
      if (text[i] === "*") wild = true;
      name += text[i];
    }
    if (i < text.length && text[i] === "*" && name.length === 8) { wild = true; i++; }
    while (i < text.length && text[i] !== ".") i++;
    var point = i < text.length;
    var ext = point ? text.substr(i + 1, 3) : "";
    if (wild && !point && ext === "") ext = "*";
    return [name, ext];
  }

  // The characters of the catalogue's code page above ASCII, in order. A
  // term holding a character outside ASCII and these can be in no stored
  // text: it matches nothing.
  var kHigh = "@HIGH@";
  function storable(t) {
    for (var i = 0; i < t.length; i++) if (t.charCodeAt(i) >= 0x80 && kHigh.indexOf(t[i]) < 0) return false;
    return true;
  }

  function parseQuery(q) {
    return fold(q).split(/\s+/).filter(Boolean).map(function (t) {
      var wild = /[*?]/.test(t);
      return { text: t, spec: wild || t.indexOf(".") >= 0 ? splitFilespec(t) : null, word: wild ? null : t,
               never: !storable(t) };
    });
  }

  // A record: [index, name, ext, size, date, time, disk, folder, archive,
  // comment, category, and the listing page of the disk that shows it when
  // that is not the disk's page]; a .ID entry (no name, extension ID) stands for its
  // folder or disk and is found by its texts only.
  function isId(r) { return r[1] === "" && r[2] === "ID"; }
  function specMatch(s, r) { return !isId(r) && wildMatch(s[0], r[1]) && wildMatch(s[1], r[2]); }
  function wordMatch(w, r) {
    var p = "*" + w;
    return (!isId(r) && (wildMatch(p, r[1]) || wildMatch(p, r[2]))) || wildMatch(p, r[9]) || wildMatch(p, r[10]);
  }
  function termMatch(t, r) {
    return !t.never && ((t.spec !== null && specMatch(t.spec, r)) || (t.word !== null && wordMatch(t.word, r)));
  }
  function entryMatches(terms, r) {
    var anyPattern = false, patternHit = false;
    for (var i = 0; i < terms.length; i++) {
      var t = terms[i];
      if (t.word === null) {
        anyPattern = true;
        if (!patternHit && termMatch(t, r)) patternHit = true;
      } else if (!termMatch(t, r)) {
        return false;
      }
    }
    return terms.length > 0 && (!anyPattern || patternHit);
  }

  // Records are sorted by key: folded extension, U+0001, folded name. The
  // keys a file pattern can match all start with this.
  function prefixOf(p) { var i = p.search(/[*?]/); return i < 0 ? p : p.slice(0, i); }
  function specPrefix(s) {
    if (/[*?]/.test(s[1])) return prefixOf(s[1]);
    return s[1] + "\u0001" + (s[0].length > 1 && s[0][0] === "*" ? "" : prefixOf(s[0]));
  }

  var api = { fold: fold, wildMatch: wildMatch, splitFilespec: splitFilespec, parseQuery: parseQuery,
              entryMatches: entryMatches, specPrefix: specPrefix };
  if (typeof module === "object" && module.exports) module.exports = api;
  if (typeof document === "undefined") return;

  // --- the page

  var data = { meta: null, chunks: {}, grams: {} };
  root.dvMeta = function (m) { data.meta = m; };
  root.dvChunk = function (n, recs) { data.chunks[n] = recs; };
  root.dvGrams = function (n, map) { data.grams[n] = map; };
  var loading = {};
  function load(src) {
    if (!loading[src]) loading[src] = new Promise(function (resolve, reject) {
      var s = document.createElement("script");
      s.src = src;
      s.onload = function () { resolve(); };
      s.onerror = function () { reject(new Error("cannot load " + src)); };
      document.head.appendChild(s);
    });
    return loading[src];
  }
  function loadChunk(c) { return load("search/c" + c + ".js"); }

  // A trigram's hash: its file and its bit there (as the writer has it).
  function gramHash(t) {
    var k = BigInt(t.charCodeAt(0)) << 32n | BigInt(t.charCodeAt(1)) << 16n | BigInt(t.charCodeAt(2));
    var bits = data.meta.gramBits, shift = 64 - Math.round(Math.log2(bits));
    var h = Number(((k * 0x9E3779B97F4A7C15n) & 0xFFFFFFFFFFFFFFFFn) >> BigInt(shift));
    var per = bits / data.meta.gramFiles;
    return { file: Math.floor(h / per), bit: h % per };
  }
  function allChunks() { var a = []; for (var c = 0; c < data.meta.keys.length; c++) a.push(c); return a; }
  function prefixChunks(p) {
    var keys = data.meta.keys, out = [], top = p + "\uffff";
    for (var c = 0; c < keys.length; c++)
      if (keys[c] < top && (c + 1 === keys.length || keys[c + 1] >= p)) out.push(c);
    return out;
  }
  // The chunks whose texts may hold every trigram of the word (null: any
  // chunk may).
  function wordChunks(w) {
    if (w.length < 3) return Promise.resolve(null);
    var hashes = [];
    for (var i = 0; i + 3 <= w.length; i++) hashes.push(gramHash(w.substr(i, 3)));
    return Promise.all(hashes.map(function (g) { return load("search/g" + g.file + ".js"); })).then(function () {
      return allChunks().filter(function (c) {
        return hashes.every(function (g) {
          var hex = data.grams[g.file][c];
          return (parseInt(hex.charAt(g.bit >> 2), 16) >> (g.bit & 3)) & 1;
        });
      });
    });
  }
  function union(a, b) { if (a === null || b === null) return null; return a.concat(b).filter(function (c, i, all) { return all.indexOf(c) === i; }).sort(function (x, y) { return x - y; }); }
  function intersect(a, b) { if (a === null) return b; if (b === null) return a; return a.filter(function (c) { return b.indexOf(c) >= 0; }); }
  function termChunks(t) {
    if (t.never) return Promise.resolve([]);
    var spec = t.spec !== null ? prefixChunks(specPrefix(t.spec)) : [];
    if (t.word === null) return Promise.resolve(spec);
    return wordChunks(t.word).then(function (w) { return t.spec !== null ? union(spec, w) : w; });
  }
  function plan(terms) {
    return Promise.all(terms.map(termChunks)).then(function (sets) {
      var must = null, patterns = [], any = false;
      terms.forEach(function (t, i) {
        if (t.word === null) { any = true; patterns = patterns.concat(sets[i]); }
        else must = intersect(must, sets[i] === null ? allChunks() : sets[i]);
      });
      var out = must === null ? allChunks() : must;
      if (any) out = out.filter(function (c) { return patterns.indexOf(c) >= 0; });
      return out;
    });
  }

  function pad(n) { return (n < 10 ? "0" : "") + n; }
  function isoDate(d) { return d ? (1980 + (d >> 9)) + "-" + pad((d >> 5) & 15) + "-" + pad(d & 31) : ""; }
  function isoTime(t) { return pad(t >> 11) + ":" + pad((t >> 5) & 63); }
  function span(li, cls, text) {
    if (!text) return;
    var s = document.createElement("span");
    s.className = cls;
    s.textContent = text;
    li.appendChild(s);
  }
  function link(li, cls, href, text) {
    var a = document.createElement("a");
    a.className = cls;
    a.href = href;
    a.textContent = text;
    li.appendChild(a);
  }
  function show(r) {
    var m = data.meta, li = document.createElement("li");
    var page = "disks/" + (r[6] + 1) + ".html", dir = m.dirs[r[7]] ? m.dirs[r[7]][0] : "\\";
    var where = m.disks[r[6]] + " " + dir;
    if (isId(r)) {
      link(li, "f", page + "#d" + r[7], r[7] ? "Folder " + dir : "Disk " + m.disks[r[6]]);
    } else {
      var listing = r[11] ? "disks/" + (r[6] + 1) + "-" + r[11] + ".html" : page;
      link(li, "f", listing + "#f" + r[0], r[1] + (r[2] ? "." + r[2] : ""));
      span(li, "s", String(r[3]));
      span(li, "t", r[4] ? isoDate(r[4]) + " " + isoTime(r[5]) : "");
    }
    link(li, "w", page + "#d" + r[7], where);
    if (r[8]) span(li, "a", "in " + r[8]);
    span(li, "c", r[9]);
    span(li, "k", r[10]);
    return li;
  }

  var kStep = 200;
  var gen = 0, run = null;
  function search(q) {
    var my = ++gen;
    var results = document.getElementById("results"), status = document.getElementById("status");
    var found = document.getElementById("found"), more = document.getElementById("more");
    found.textContent = "";
    more.hidden = true;
    results.dataset.state = "busy";
    var terms = parseQuery(q);
    if (!terms.length) {
      results.hidden = true;
      document.getElementById("volumes").hidden = false;
      results.dataset.state = "done";
      return Promise.resolve();
    }
    results.hidden = false;
    document.getElementById("volumes").hidden = true;
    status.textContent = "Searching\u2026";
    // How long the first result and the whole answer took (shown to no
    // one; the benchmark reads them).
    var t0 = performance.now();
    var count = 0, limit = kStep;
    return load("search/meta.js").then(function () { return plan(terms); }).then(function (chunks) {
      var at = 0, pos = 0;  // the chunk and the record in it to look at next
      function finish(all) {
        if (my !== gen) return;
        status.textContent = count === 0 ? "No files match" : (all ? count + (count === 1 ? " match" : " matches") : "First " + count + " matches");
        more.hidden = all;
        results.dataset.ms = Math.round(performance.now() - t0);
        results.dataset.state = "done";
      }
      function step() {
        if (my !== gen) return;
        if (at >= chunks.length) return finish(true);
        if (count >= limit) {
          finish(false);
          run = function () { limit += kStep; results.dataset.state = "busy"; step(); };
          return;
        }
        var c = chunks[at], next = loadChunk(c);
        if (at + 1 < chunks.length) loadChunk(chunks[at + 1]);
        return next.then(function () {
          if (my !== gen) return;
          // Up to the limit: a chunk that holds more is gone on with later.
          var recs = data.chunks[c], frag = document.createDocumentFragment();
          for (; pos < recs.length && count < limit; pos++)
            if (entryMatches(terms, recs[pos])) { frag.appendChild(show(recs[pos])); count++; }
          if (count && !found.firstChild) results.dataset.first = Math.round(performance.now() - t0);
          found.appendChild(frag);
          if (count) status.textContent = count + "\u2026";
          if (pos >= recs.length) { at++; pos = 0; }
          return step();
        });
      }
      return step();
    }).catch(function (e) { if (my === gen) { status.textContent = String(e.message || e); results.dataset.state = "done"; } });
  }

  function openTarget() {
    var id = decodeURIComponent(location.hash.slice(1));
    var el = id && document.getElementById(id);
    for (var p = el; p; p = p.parentElement) if (p.tagName === "DETAILS") p.open = true;
    if (el) el.scrollIntoView();
  }

  document.addEventListener("DOMContentLoaded", function () {
    root.addEventListener("beforeprint", function () {
      document.querySelectorAll("details").forEach(function (d) { d.open = true; });
    });
    root.addEventListener("hashchange", openTarget);
    openTarget();
    var box = document.getElementById("q");
    if (!box) return;
    var more = document.getElementById("more");
    more.addEventListener("click", function () { if (run) { var r = run; run = null; r(); } });
    box.form.addEventListener("submit", function (e) { e.preventDefault(); search(box.value); });
    box.addEventListener("input", function () {
      try { history.replaceState(null, "", box.value ? "?q=" + encodeURIComponent(box.value) : location.pathname); } catch (e) {}
      search(box.value);
    });
    var q = new URLSearchParams(location.search).get("q");
    if (q) { box.value = q; search(q); }
  });
})(typeof window !== "undefined" ? window : globalThis);
)js";

}  // namespace

// The result views a string that lives until the program's statics are destroyed, so callers may
// keep the view while the site is written but must not use it during shutdown after that. The text
// is UTF-8, since the inserted characters are, and a page has to load it as such for the search to
// recognise them.
std::string_view site_script() {
  // A local static is initialised on the first call, and the language makes other threads wait for
  // that to end. The lambda lets the string be built in steps and still be const afterwards, so
  // the views handed out stay valid.
  static const std::string script = [] {
    std::string high;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    // It gives 128 characters, from Ç at 0x80 to the no-break space at 0xFF. None of them is a
    // quote, a backslash or a line break, so they can stand unescaped in the script's string
    // literal. Each is one UTF-16 unit, which lets storable compare a term unit by unit: a term
    // with é can be searched for, while one with € is marked as matching nothing and asks for no
    // chunks.
    for (int b = 0x80; b < 0x100; ++b)
      platform::append_utf8(high, platform::cp437_glyph(static_cast<uint8_t>(b)));
    // The template is a view of constant text, so the replacement needs a copy of its own.
    std::string s(kScript);
    // The 6 is the length of the marker @HIGH@, which stands once in the script, between the
    // quotes of kHigh. Rename it in both places together and adjust the length: if find does not
    // meet it, replace gets npos as its position and throws std::out_of_range. The quotes stay, so
    // what goes in is just the characters.
    s.replace(s.find("@HIGH@"), 6, high);
    return s;
  }();
  return script;
}
// This views a literal, so it needs no set-up and stays valid for the whole run.
std::string_view site_style() { return kStyle; }

}  // namespace dv
