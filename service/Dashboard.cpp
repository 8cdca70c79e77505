/*
 * Turns the collected figures into JSON and into a complete web page with that JSON inside it.
 * Each list of named counts becomes an array of rows, DashboardJson gathers the arrays under fixed
 * keys, and DashboardPage escapes the result and places it between two constant halves of a page.
 * The browser does the rest: the script in the second half parses the embedded text, adds up the
 * totals and draws the charts and tables. The keys, the element ids and the script therefore have
 * to change together.
 */
#include "service/Dashboard.h"

#include <nlohmann/json.hpp>

namespace service {

namespace {

nlohmann::ordered_json Rows(const std::vector<NamedCount>& rows) {
    // Starting from an explicit array makes an empty list come out as [] and not null; the page's
    // script reads length and calls reduce on it.
    auto out = nlohmann::ordered_json::array();
    // Each row is an object such as {"name":"Map_02","count":3}, in the order the caller gave;
    // nothing is sorted or merged here, so the charts keep that order as well.
    for (const NamedCount& r : rows) out.push_back({{"name", r.name}, {"count", r.count}});
    return out;
}

// Figures go into a script element; '<', '>' and '&' only occur inside JSON strings, where their
// \u escapes mean the same, so no stored text can end the element.
std::string EmbeddableJson(const std::string& json) {
    // Works on the finished JSON text byte by byte. Bytes of multi-byte UTF-8 characters are all
    // 0x80 or above, so they can't be mistaken for one of the three characters and pass through
    // unchanged.
    std::string out;
    // Only a starting size: each escape turns one byte into six, so a<b grows from 3 bytes to 8
    // and the string may still reallocate.
    out.reserve(json.size());
    for (char c : json) {
        if (c == '<')
            out += "\\u003c";
        else if (c == '>')
            out += "\\u003e";
        else if (c == '&')
            out += "\\u0026";
        else
            out += c;
    }
    return out;
}

// This half ends inside an open script element whose JSON type keeps the browser from running it,
// so the figures must follow directly and the second half must begin by closing it. The tile and
// section ids are looked up by the script in the second half. There, bars scale to the largest
// count: with a maximum of 20, a count of 5 gets 65 of 260 pixels, and a count of 0 still gets 2.
// Taking at least 1 as the maximum avoids dividing by zero. Above 14 days, labels are thinned: 30
// days label every third.
constexpr const char* kPageHead = R"PAGE(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Rutmark service</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>
body { font: 15px/1.4 "DejaVu Sans", sans-serif; margin: 24px; background: #f4f2ee; color: #222; }
h1 { font-size: 24px; margin: 0 0 16px; }
h2 { font-size: 17px; margin: 0 0 8px; }
.tiles { display: flex; flex-wrap: wrap; gap: 12px; margin-bottom: 20px; }
.tile { background: #fff; border-radius: 6px; padding: 10px 16px; min-width: 130px; box-shadow: 0 1px 2px #0002; }
.tile .value { font-size: 26px; font-weight: bold; color: #7a4a12; }
.grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(520px, 1fr)); gap: 16px; }
section { background: #fff; border-radius: 6px; padding: 12px 16px; box-shadow: 0 1px 2px #0002; }
table { border-collapse: collapse; margin-top: 8px; min-width: 260px; }
td, th { padding: 2px 10px; border-bottom: 1px solid #ddd; text-align: left; }
td.count, th.count { text-align: right; font-variant-numeric: tabular-nums; }
.empty { color: #888; font-style: italic; }
svg text { font: 12px "DejaVu Sans", sans-serif; fill: #333; }
</style></head>
<body>
<h1>Rutmark game web service</h1>
<div class="tiles">
<div class="tile"><div>Installs</div><div class="value" id="installs">-</div></div>
<div class="tile"><div>Sessions</div><div class="value" id="sessionsTotal">-</div></div>
<div class="tile"><div>Scenes opened</div><div class="value" id="scenesTotal">-</div></div>
<div class="tile"><div>Maps opened</div><div class="value" id="mapsTotal">-</div></div>
<div class="tile"><div>Cars bought</div><div class="value" id="carsTotal">-</div></div>
<div class="tile"><div>Events finished</div><div class="value" id="eventsTotal">-</div></div>
</div>
<div class="grid">
<section id="sessions"><h2>Sessions per day</h2></section>
<section id="scenes"><h2>Scenes opened</h2></section>
<section id="maps"><h2>Maps opened (LOMAP)</h2></section>
<section id="cars"><h2>Cars bought (BUYCAR)</h2></section>
<section id="events"><h2>Events finished (ENDEVNT)</h2></section>
</div>
<script id="figures" type="application/json">)PAGE";

// Every stored text reaches the page through textContent, never as markup.
constexpr const char* kPageTail = R"PAGE(</script>
<script>
"use strict";
const figures = JSON.parse(document.getElementById("figures").textContent);
const svgNs = "http://www.w3.org/2000/svg";
function el(name, attrs, text) {
  const e = document.createElementNS(svgNs, name);
  for (const k in attrs) e.setAttribute(k, attrs[k]);
  if (text !== undefined) e.textContent = text;
  return e;
}
function total(rows) { return rows.reduce((s, r) => s + r.count, 0); }
function table(rows, first) {
  const t = document.createElement("table");
  const head = t.insertRow();
  for (const [text, cls] of [[first, "name"], ["Count", "count"]]) {
    const th = document.createElement("th");
    th.textContent = text;
    th.className = cls;
    head.appendChild(th);
  }
  for (const r of rows) {
    const tr = t.insertRow();
    const a = tr.insertCell(); a.className = "name"; a.textContent = r.name;
    const b = tr.insertCell(); b.className = "count"; b.textContent = String(r.count);
  }
  return t;
}
// Horizontal bars, one per row, longest for the largest count.
function barChart(rows, colour) {
  const rowH = 22, labelW = 210, barW = 260;
  const max = Math.max(1, ...rows.map(r => r.count));
  const svg = el("svg", {width: labelW + barW + 60, height: rows.length * rowH + 4, class: "chart"});
  rows.forEach((r, i) => {
    const y = i * rowH + 2;
    svg.appendChild(el("text", {x: labelW - 6, y: y + 15, "text-anchor": "end"}, r.name.slice(0, 24)));
    svg.appendChild(el("rect", {x: labelW, y: y + 3, height: rowH - 6, width: Math.max(2, barW * r.count / max),
                                 fill: colour, "data-count": r.count}));
    svg.appendChild(el("text", {x: labelW + barW * r.count / max + 6, y: y + 15}, String(r.count)));
  });
  return svg;
}
// Vertical bars over the days, oldest on the left.
function dayChart(rows, colour) {
  const w = 480, h = 160, pad = 24;
  const max = Math.max(1, ...rows.map(r => r.count));
  const step = (w - 2 * pad) / Math.max(1, rows.length);
  const svg = el("svg", {width: w, height: h + 40, class: "chart"});
  svg.appendChild(el("line", {x1: pad, y1: h, x2: w - pad, y2: h, stroke: "#999"}));
  rows.forEach((r, i) => {
    const bh = Math.max(2, (h - 20) * r.count / max);
    const bw = Math.min(48, step * 0.7), mid = pad + (i + 0.5) * step;
    svg.appendChild(el("rect", {x: mid - bw / 2, y: h - bh, width: bw, height: bh, fill: colour, "data-count": r.count}));
    svg.appendChild(el("text", {x: mid, y: h - bh - 4, "text-anchor": "middle"}, String(r.count)));
    if (rows.length <= 14 || i % Math.ceil(rows.length / 14) === 0)
      svg.appendChild(el("text", {x: mid, y: h + 16, "text-anchor": "middle"}, r.name.slice(5)));
  });
  return svg;
}
function fill(id, rows, first, colour, chart) {
  const section = document.getElementById(id);
  if (rows.length === 0) {
    const p = document.createElement("p");
    p.className = "empty";
    p.textContent = "Nothing yet";
    section.appendChild(p);
    return;
  }
  section.appendChild(chart(rows, colour));
  section.appendChild(table(rows, first));
}
document.getElementById("installs").textContent = String(figures.installs);
for (const [id, key] of [["sessionsTotal", "sessionsPerDay"], ["scenesTotal", "scenes"], ["mapsTotal", "maps"],
                         ["carsTotal", "cars"], ["eventsTotal", "events"]])
  document.getElementById(id).textContent = String(total(figures[key]));
fill("sessions", figures.sessionsPerDay, "Day (UTC)", "#c0762a", dayChart);
fill("scenes", figures.scenes, "Scene", "#3f7f5f", barChart);
fill("maps", figures.maps, "Map", "#2f5f9f", barChart);
fill("cars", figures.cars, "Car", "#9f3f3f", barChart);
fill("events", figures.events, "Game mode", "#6f4f9f", barChart);
document.body.dataset.ready = "1";
</script>
</body></html>
)PAGE";

}  // namespace

std::string DashboardJson(const DashboardFigures& f) {
    // The ordered type keeps the keys in the order they are added, so equal figures give equal
    // text.
    nlohmann::ordered_json j;
    // Sent as a number of its own, because it can't be derived from the rows; the other tiles are
    // sums the page's script makes from the lists below.
    j["installs"] = f.installs;
    j["sessionsPerDay"] = Rows(f.sessionsPerDay);
    j["scenes"] = Rows(f.scenes);
    j["maps"] = Rows(f.maps);
    j["cars"] = Rows(f.cars);
    j["events"] = Rows(f.events);
    // Writes one compact line and leaves non-ASCII text unescaped. With the replace handler, bytes
    // that are not valid UTF-8 become U+FFFD; the default handler would throw, and one bad stored
    // name would cost the whole dashboard.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string DashboardPage(const DashboardFigures& f) {
    // Escaping is applied to the JSON alone. Running it over the page halves would break their
    // markup, and leaving it out would let a stored name containing a closing script tag end the
    // figures early.
    return std::string(kPageHead) + EmbeddableJson(DashboardJson(f)) + kPageTail;
}

}  // namespace service
