// The exported website in a real browser (Debian's chromium, driven by playwright-core), opened from the file
// system as a reader would open it: links from the start page to a day, a session, a talk, a person and a room;
// the search typed into; hostile texts of the database shown as text with no script of theirs run; axe-core in
// every kind of page, wide and narrow; screenshots at 1280 and 390 pixels.
//
// usage: node site.test.mjs MODULES_DIR HOSTILE_SITE DEMO_SITE SHOTS_DIR
import { createRequire } from "node:module";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

const [modulesDir, hostileSite, demoSite, shotsDir] = process.argv.slice(2);
const require = createRequire(path.join(modulesDir, "package.json"));
const { chromium } = require("playwright-core");
const axeSource = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

let passed = 0, failed = 0;
function check(ok, what) {
  if (ok) {
    passed++;
  } else {
    failed++;
    console.log("FAIL: " + what);
  }
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  return "/usr/bin/chromium";
}

const url = (site, file) => pathToFileURL(path.join(site, file)).href;

const browser = await chromium.launch({
  executablePath: chromiumPath(),
  headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});

// A page that records every request that leaves the site's folder, every dialog and every script error.
async function openPage(site, width) {
  const page = await browser.newPage({ viewport: { width, height: 900 } });
  page.outside = [];
  page.dialogs = [];
  page.errors = [];
  const root = pathToFileURL(site).href;
  await page.route("**/*", (route) => {
    const u = route.request().url();
    if (u.startsWith(root)) return route.continue();
    page.outside.push(u);
    return route.abort();
  });
  page.on("dialog", (d) => { page.dialogs.push(d.message()); d.dismiss().catch(() => {}); });
  page.on("pageerror", (e) => page.errors.push(String(e)));
  return page;
}

async function axe(page, label) {
  await page.addScriptTag({ content: axeSource });
  const result = await page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ["violations"] });
    return r.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.length,
                                      target: v.nodes[0] && v.nodes[0].target.join(" ") }));
  });
  const bad = result.filter((v) => v.impact === "serious" || v.impact === "critical");
  check(bad.length === 0, `axe in ${label}: ${JSON.stringify(bad)}`);
}

async function follow(page, selector, what) {
  const link = page.locator(selector).first();
  const found = (await link.count()) > 0;
  check(found, `a link to ${what} (${selector}) on ${page.url()}`);
  if (!found) return false;
  await Promise.all([page.waitForLoadState("load"), link.click()]);
  await page.waitForLoadState("load");
  return true;
}

const hostileTitle = "<script>document.title='pwned'</script><img src=x onerror=\"document.title='pwned'\"> Papers";

// The walk from the start page through the hostile conference, wide and narrow, with axe in every kind of page.
for (const width of [1280, 390]) {
  const page = await openPage(hostileSite, width);
  await page.goto(url(hostileSite, "index.html"));
  check((await page.title()) === "Tagung & <Symposium> 2011", `the start page's title as text (${await page.title()})`);
  check((await page.locator("h1").textContent()) === "Tagung & <Symposium> 2011", "the start page's heading");
  await axe(page, `index.html at ${width}`);
  // The keyboard reaches the skip link first, then the site's name, then the search box.
  const focus = [];
  for (let k = 0; k < 3; k++) {
    await page.keyboard.press("Tab");
    focus.push(await page.evaluate(() => document.activeElement.id || document.activeElement.textContent.trim()));
  }
  check(JSON.stringify(focus) === JSON.stringify(["Skip to content", "Tagung & <Symposium> 2011", "site-search"]),
        "focus order: " + JSON.stringify(focus));

  await follow(page, "main a[href^='day-2011-10-24']", "the first day");
  check(page.url().endsWith("day-2011-10-24.html"), "the day page opened: " + page.url());
  await axe(page, `the day at ${width}`);
  // Wide: the rooms side by side in the grid; narrow: one above the other.
  const heads = await page.locator(".grid h3.room").evaluateAll((hs) => hs.map((h) => h.getBoundingClientRect()));
  check(heads.length >= 2, "the grid has a heading per room");
  if (heads.length >= 2) {
    const sideBySide = Math.abs(heads[0].top - heads[1].top) < 2 && heads[1].left > heads[0].left;
    check(width > 700 ? sideBySide : !sideBySide && heads[1].top > heads[0].top,
          `rooms ${width > 700 ? "side by side" : "as a list"} at ${width} px`);
  }

  await follow(page, ".grid a[href='session-1.html']", "the session");
  check((await page.locator("h1").textContent()) === hostileTitle, "the hostile session title shown as text");
  check((await page.title()).startsWith(hostileTitle), "the hostile session title in the page title, as text");
  check((await page.locator("main img").count()) === 0, "no image made of the session title");
  await axe(page, `a session at ${width}`);

  await follow(page, "main a[href^='talk-']", "a talk");
  check((await page.locator("h1").textContent()).startsWith("Talk <One> & \"Two\""), "the talk's title as text");
  check((await page.locator("main").textContent()).includes("Gears & <wheels> \"quoted\""), "the abstract as text");
  await axe(page, `a talk at ${width}`);

  await follow(page, "main a[href^='person-']", "a person");
  check(page.url().includes("person-"), "the person page opened");
  check(!(await page.content()).includes("jo@example.org"), "no e-mail address without consent");
  await axe(page, `a person at ${width}`);

  await page.goto(url(hostileSite, "session-1.html"));
  await follow(page, "main a[href^='room-']", "a room");
  const plan = await page.evaluate(() => {
    const map = document.querySelector("img.map"), pin = document.querySelector("img.pin");
    if (!map || !pin) return null;
    const m = map.getBoundingClientRect(), p = pin.getBoundingClientRect();
    return { loaded: map.complete && map.naturalWidth > 0, pinLoaded: pin.complete && pin.naturalWidth > 0,
             tipX: (p.left + p.width / 2 - m.left) / m.width, tipY: (p.top + p.height * 0.97 - m.top) / m.height,
             alt: map.alt };
  });
  check(plan && plan.loaded && plan.pinLoaded, "the floorplan and its pin are shown");
  // Hall A lies at (0.5, 0.5) of its floor: the tip of the pin points there.
  check(plan && Math.abs(plan.tipX - 0.5) < 0.02 && Math.abs(plan.tipY - 0.5) < 0.02,
        "the pin's tip where the database places the room: " + JSON.stringify(plan));
  check(plan && plan.alt.includes("the pin marks Hall A"), "the floorplan's alternative text names the room");
  await axe(page, `a room at ${width}`);

  for (const list of ["people.html", "rooms.html"]) {
    await page.goto(url(hostileSite, list));
    await axe(page, `${list} at ${width}`);
  }

  // The search: typed into the box of the page's header, sent, and typed into again on the search page.
  await page.goto(url(hostileSite, "index.html"));
  await page.fill("#site-search", "zahnrader");
  await Promise.all([page.waitForLoadState("load"), page.press("#site-search", "Enter")]);
  await page.waitForSelector("#search-results li");
  const found = await page.locator("#search-results li").allTextContents();
  check(page.url().includes("search.html?q=zahnrader"), "the header's search opens the search page");
  check(found.some((t) => t.includes("Ada Quill")), "an affiliation found, accents folded: " + JSON.stringify(found));
  await page.fill("#q", "</script>");
  await page.waitForFunction(() => document.getElementById("search-status").textContent.includes("result"));
  const scripted = await page.locator("#search-results li").allTextContents();
  check(scripted.some((t) => t.includes("</script><script>window.pwned=2</script>Jo")),
        "a name with a script end found and shown as text: " + JSON.stringify(scripted));
  await page.fill("#q", "gears wheels");
  await page.waitForFunction(() => document.querySelectorAll("#search-results li").length === 1);
  check((await page.locator("#search-results li a").getAttribute("href")) === "talk-1.html",
        "words of an abstract find the talk");
  await axe(page, `the search with results at ${width}`);

  check(await page.evaluate(() => window.pwned === undefined), "no script of the database ran");
  check(page.dialogs.length === 0, "no dialog opened: " + JSON.stringify(page.dialogs));
  check(page.errors.length === 0, "no script error: " + JSON.stringify(page.errors));
  check(page.outside.length === 0, "nothing fetched from outside the site: " + JSON.stringify(page.outside));
  await page.close();
}

// Every page of the hostile site loads without running anything of the database's.
{
  const page = await openPage(hostileSite, 1280);
  for (const file of fs.readdirSync(hostileSite).filter((f) => f.endsWith(".html"))) {
    await page.goto(url(hostileSite, file));
    const state = await page.evaluate(() => ({ title: document.title, pwned: window.pwned,
                                               x: document.querySelectorAll("img[src='x'], svg").length }));
    check(state.title !== "pwned" && state.pwned === undefined && state.x === 0, `${file} ran nothing: ` +
          JSON.stringify(state));
  }
  check(page.dialogs.length === 0 && page.errors.length === 0 && page.outside.length === 0,
        "the hostile pages opened no dialog, raised no error and fetched nothing from elsewhere");
  await page.close();
}

// Screenshots of the demo conference's site, to be looked at.
fs.mkdirSync(shotsDir, { recursive: true });
for (const width of [1280, 390]) {
  const page = await openPage(demoSite, width);
  const day = fs.readdirSync(demoSite).filter((f) => f.startsWith("day-")).sort()[0];
  const room = fs.readdirSync(demoSite).filter((f) => f.startsWith("room-")).sort()[0];
  for (const [name, file] of [["index", "index.html"], ["day", day], ["room", room], ["session", "session-1.html"]]) {
    await page.goto(url(demoSite, file));
    await axe(page, `the demo's ${name} at ${width}`);
    await page.screenshot({ path: path.join(shotsDir, `${name}-${width}.png`), fullPage: name !== "day" });
  }
  await page.goto(url(demoSite, "search.html") + "?q=keynote");
  await page.waitForSelector("#search-results li");
  await page.screenshot({ path: path.join(shotsDir, `search-${width}.png`) });
  check(page.errors.length === 0 && page.outside.length === 0, `the demo site at ${width}: no error, nothing fetched`);
  await page.close();
}

await browser.close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
