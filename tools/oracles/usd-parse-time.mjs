// Times three.js parsing one USDA file in this process: prints the best of
// N runs in milliseconds (text read before the clock starts).
import { readFileSync } from 'node:fs';
import { USDLoader } from 'three/examples/jsm/loaders/USDLoader.js';

process.on('unhandledRejection', () => {});
const text = readFileSync(process.argv[2], 'utf8');
const runs = Number(process.argv[3] || 1);
let best = Infinity;
for (let i = 0; i < runs; ++i) {
  const start = process.hrtime.bigint();
  new USDLoader().parse(text);
  best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e6);
}
console.log(best.toFixed(3));
