/*
 * Holds three constant texts for the site: the page styles, the program of the search page and the
 * picture of the pin. Each function returns a pointer to a string literal, so nothing is
 * allocated, the caller must not free it, and it stays valid for the whole run. The texts lean on
 * names and layouts outside themselves: the styles on class names, the script on element ids and
 * on the order of fields in an index entry. A change on one side therefore needs the same change
 * on the other. The pin's drawing and the style rule that places it share one pair of percentages.
 */
#include "exports/WebsiteAssets.h"

// Colours keep a contrast of at least 4.5:1 for text (links #0b4a80 on white: 8.6:1; muted text #4a4a4a: 8.9:1).
const char* WebsiteStylesheet()
{
    // The img.pin rule shifts the image left by half its own width and up by 97% of its own
    // height, so whatever left and top it is given mark the tip and not the corner, at any size.
    // In the wide layout the room names stick to the top and the hours to the left, with a z-index
    // that keeps the hours above slots scrolling beneath them. Below 700px and in print the grid
    // becomes a plain block: its items then follow each other in document order, row positions
    // lose their meaning, and the hour labels are hidden for that reason.
    return R"CSS(/* The programme's stylesheet: replace it with your own (agendarium export --css FILE). */
:root { --ink: #1a1a1a; --muted: #4a4a4a; --link: #0b4a80; --line: #c8ced6; --slot: #eef3f8; --accent: #0b4a80; }
* { box-sizing: border-box; }
body { margin: 0; font: 1rem/1.5 system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", sans-serif;
       color: var(--ink); background: #fff; }
a { color: var(--link); }
a:focus-visible, input:focus-visible, button:focus-visible { outline: 3px solid #b35900; outline-offset: 2px; }
.skip { position: absolute; left: -100vw; top: 0; background: #fff; padding: .5rem 1rem; }
.skip:focus { left: .5rem; z-index: 10; }
header { display: flex; flex-wrap: wrap; gap: .5rem 1.5rem; align-items: center; justify-content: space-between;
         padding: .75rem 1.25rem; background: var(--accent); color: #fff; }
header a { color: #fff; }
header .site { margin: 0; font-weight: 700; font-size: 1.15rem; }
header form { display: flex; gap: .4rem; align-items: center; flex-wrap: wrap; }
header label { font-size: .9rem; }
input[type=search] { font: inherit; padding: .3rem .5rem; border: 1px solid #767676; border-radius: 3px; min-width: 12rem; }
button { font: inherit; padding: .3rem .8rem; border: 1px solid #fff; background: #fff; color: var(--accent);
         border-radius: 3px; cursor: pointer; }
main button { background: var(--accent); color: #fff; border-color: var(--accent); }
nav.crumbs { padding: .4rem 1.25rem; border-bottom: 1px solid var(--line); font-size: .9rem; }
nav.crumbs ol { list-style: none; margin: 0; padding: 0; display: flex; flex-wrap: wrap; gap: .3rem; }
nav.crumbs li + li::before { content: "\203A"; margin-right: .3rem; color: var(--muted); }
main { padding: 1rem 1.25rem 2rem; max-width: 80rem; }
h1 { font-size: 1.7rem; line-height: 1.25; margin: .5rem 0 1rem; }
h2 { font-size: 1.3rem; margin: 1.75rem 0 .5rem; }
h3 { font-size: 1.05rem; margin: 1rem 0 .3rem; }
dl.facts { display: grid; grid-template-columns: max-content 1fr; gap: .25rem 1rem; margin: 0 0 1rem; }
dl.facts dt { font-weight: 600; }
dl.facts dd { margin: 0; }
.muted, .when, .kind, .aff { color: var(--muted); }
.when { font-variant-numeric: tabular-nums; white-space: nowrap; }
ul.items, ol.items { padding-left: 1.25rem; }
ul.items li, ol.items li { margin: .3rem 0; }
.logo { max-height: 6rem; max-width: 100%; }
footer { padding: 1rem 1.25rem; border-top: 1px solid var(--line); color: var(--muted); font-size: .9rem; }

/* The day as a grid: one column per room, one row per five minutes. */
.grid { display: grid; gap: 2px; overflow-x: auto; margin-bottom: 1rem; }
.grid .room { margin: 0; padding: .3rem .4rem; background: #dde6ef; font-size: .95rem; position: sticky; top: 0; }
.grid .hour { color: var(--muted); font-size: .8rem; border-top: 1px solid var(--line); padding-right: .3rem;
              text-align: right; position: sticky; left: 0; background: #fff; z-index: 1; }
.grid .slot { background: var(--slot); border-left: 4px solid var(--accent); padding: .25rem .4rem; overflow: hidden;
              font-size: .9rem; line-height: 1.3; min-height: 2.2rem; }
.grid .slot a { font-weight: 600; display: block; }
.grid .slot span { display: block; }
ol.timeline { list-style: none; padding: 0; }
ol.timeline li { padding: .4rem 0; border-bottom: 1px solid var(--line); }

/* The floorplan with the room's pin: the tip of the pin marks the room. */
figure.plan { margin: 0; max-width: 60rem; }
.plan .frame { position: relative; display: inline-block; max-width: 100%; line-height: 0; }
.plan .frame > img.map { max-width: 100%; height: auto; border: 1px solid var(--line); }
.plan .frame > img.pin { position: absolute; transform: translate(-50%, -97%); height: auto; }
.plan figcaption { color: var(--muted); margin-top: .4rem; }

#search-results li { margin: .5rem 0; }

@media (max-width: 700px) {
  header { padding: .6rem .8rem; }
  main { padding: .8rem; }
  .grid { display: block; }
  .grid .hour { display: none; }
  .grid .room { position: static; margin-top: 1rem; }
  .grid .slot { margin: 2px 0; }
  dl.facts { grid-template-columns: 1fr; }
  dl.facts dd { margin-bottom: .4rem; }
}

@media print {
  header form, .skip, nav.crumbs, footer .search { display: none; }
  header { background: none; color: #000; padding: 0; }
  header a, a { color: #000; text-decoration: none; }
  main { padding: 0; max-width: none; }
  .grid { display: block; }
  .grid .hour { display: none; }
  .grid .room { background: none; border-bottom: 1px solid #000; position: static; }
  .grid .slot { background: none; border-left: 2px solid #000; break-inside: avoid; }
  ol.timeline li { break-inside: avoid; }
}
)CSS";
}

// Runs on the search page: reads the index that search-index.js assigned (a script, not a fetch, so the site also
// works from file://), and shows the entries holding every word typed. Results are built as DOM text, never markup.
const char* WebsiteSearchScript()
{
    // An entry is [kind, id, title, detail, words]; kind t with id 12 links to talk-12.html. The
    // words are base-36 positions in data.words, separated by spaces: "1a" is 36 + 10 = 46. fold()
    // decomposes letters and drops the accents, so "Zoë" and "zoe" match; index and query must
    // both pass through it. Matching is by substring, so "net" also finds "network". Counting goes
    // on after 100 shown entries: 130 matches give "130 results, the first 100 shown." Without an
    // index the script falls back to an empty one, and it stops if an element it needs is absent.
    return R"JS("use strict";
(function () {
  var data = window.AGENDARIUM_SEARCH || { words: [], entries: [] };
  var entries = data.entries;
  var kinds = { t: "Talk", s: "Session", p: "Person" };
  var pages = { t: "talk-", s: "session-", p: "person-" };
  var input = document.getElementById("q");
  var list = document.getElementById("search-results");
  var status = document.getElementById("search-status");
  if (!input || !list || !status) return;
  function fold(s) {
    return s.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase();
  }
  var folded = entries.map(function (e) {
    var words = e[4] ? e[4].split(" ").map(function (n) { return data.words[parseInt(n, 36)]; }) : [];
    return fold(e[2] + " " + e[3] + " " + words.join(" "));
  });
  function show() {
    var words = fold(input.value).split(/\s+/).filter(function (w) { return w.length > 0; });
    while (list.firstChild) list.removeChild(list.firstChild);
    if (words.length === 0) { status.textContent = "Type a title, a name, an affiliation or a word of an abstract."; return; }
    var found = 0, shown = 0;
    for (var i = 0; i < entries.length; i++) {
      var text = folded[i], all = true;
      for (var k = 0; k < words.length && all; k++) all = text.indexOf(words[k]) >= 0;
      if (!all) continue;
      found++;
      if (shown >= 100) continue;
      shown++;
      var e = entries[i], li = document.createElement("li"), a = document.createElement("a");
      a.href = pages[e[0]] + e[1] + ".html";
      a.textContent = e[2];
      var kind = document.createElement("span");
      kind.className = "kind";
      kind.textContent = kinds[e[0]] + ": ";
      li.appendChild(kind);
      li.appendChild(a);
      if (e[3]) {
        var detail = document.createElement("span");
        detail.className = "muted";
        detail.textContent = " \u2014 " + e[3];
        li.appendChild(detail);
      }
      list.appendChild(li);
    }
    status.textContent = found === 0 ? "Nothing found." :
      (found === 1 ? "1 result" : found + " results") + (found > shown ? ", the first " + shown + " shown." : ".");
  }
  var params = new URLSearchParams(window.location.search);
  if (params.get("q")) input.value = params.get("q");
  input.addEventListener("input", show);
  var form = input.form;
  if (form) form.addEventListener("submit", function (ev) { ev.preventDefault(); show(); });
  show();
})();
)JS";
}

// The pin: its tip at 50 % of the width and 97 % of the height, as the editor's own pin.
const char* WebsitePinImage()
{
    // The path starts at the tip, x 143 and y 222 in a box of 286 by 229: 143/286 is 50% and
    // 222/229 is about 97%, the figures the stylesheet's translate uses. Moving the tip or
    // changing the viewBox without changing that rule would make every pin point beside its room.
    // The head is an arc of radius 65 around (143, 88), hence its ends at x 78 and 208, and the
    // white circle shares that centre. The xmlns attribute is required because the picture is
    // loaded as an image of its own, not inlined in HTML.
    return R"SVG(<svg xmlns="http://www.w3.org/2000/svg" width="286" height="229" viewBox="0 0 286 229">
<path d="M143 222 C118 170 78 140 78 88 A65 65 0 0 1 208 88 C208 140 168 170 143 222 Z" fill="#d0021b" stroke="#fff" stroke-width="8"/>
<circle cx="143" cy="88" r="26" fill="#fff"/>
</svg>
)SVG";
}
