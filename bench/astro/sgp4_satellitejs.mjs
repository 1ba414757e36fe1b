// satellite.js on the same sweep as BM_Sgp4GpredictSweep: every OMM set at 0, 10, ..., 1440 minutes.
//   node sgp4_satellitejs.mjs <node_modules folder> <gpredict_omm.json>
import { createRequire } from 'module';
import { readFileSync } from 'fs';
import path from 'path';
import { pathToFileURL } from 'url';

const [modules, ommFile] = process.argv.slice(2);
const sat = await import(pathToFileURL(path.join(modules, 'satellite.js', 'dist', 'index.js')).href);
const omm = JSON.parse(readFileSync(ommFile, 'utf8'));

let t0 = process.hrtime.bigint();
const recs = [];
for (let rep = 0; rep < 20; rep++) {
  recs.length = 0;
  for (const o of omm) {
    try { recs.push(sat.json2satrec(o)); } catch (e) { /* a set that cannot start */ }
  }
}
const initNs = Number(process.hrtime.bigint() - t0) / (20 * omm.length);

function sweep() {
  let sum = 0;
  for (const r of recs) for (let k = 0; k <= 144; k++) { const pv = sat.sgp4(r, k * 10); if (pv && pv.position) sum += pv.position.x; }
  return sum;
}
sweep(); sweep();  // warm the JIT
const reps = 10;
t0 = process.hrtime.bigint();
let s = 0;
for (let i = 0; i < reps; i++) s += sweep();
const ns = Number(process.hrtime.bigint() - t0);
const props = reps * recs.length * 145;
console.log(JSON.stringify({ sets: recs.length, propagations: props, ms_per_sweep: ns / reps / 1e6,
  propagations_per_s: props / (ns / 1e9), init_us: initNs / 1000, checksum: s }));
