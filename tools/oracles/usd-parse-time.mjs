// Times three.js parsing one USDA or crate file (told by its first bytes) in
// this process: prints the best of N runs in milliseconds (the file read
// before the clock starts).
import { readFileSync } from 'node:fs';
import { USDLoader } from 'three/examples/jsm/loaders/USDLoader.js';

process.on('unhandledRejection', () => {});
const bytes = readFileSync(process.argv[2]);
const text = bytes.subarray(0, 8).toString('latin1') === 'PXR-USDC' ? new Uint8Array(bytes) : bytes.toString('utf8');
const runs = Number(process.argv[3] || 1);
let best = Infinity;
for (let i = 0; i < runs; ++i) {
  const start = process.hrtime.bigint();
  new USDLoader().parse(text);
  best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e6);
}
console.log(best.toFixed(3));
