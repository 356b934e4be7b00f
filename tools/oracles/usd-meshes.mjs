// Prints what three.js reads of the meshes of one USDA or crate file (told by
// its first bytes), one line each,
// sorted: "mesh <name> <triangles> <distinct positions as x,y,z;…>".
// Textures are not loaded (no DOM here): their failures are ignored.
import { readFileSync } from 'node:fs';
import { USDLoader } from 'three/examples/jsm/loaders/USDLoader.js';

process.on('unhandledRejection', () => {});
const bytes = readFileSync(process.argv[2]);
const crate = bytes.subarray(0, 8).toString('latin1') === 'PXR-USDC';
const group = new USDLoader().parse(crate ? new Uint8Array(bytes) : bytes.toString('utf8'));
const lines = [];
group.traverse((object) => {
  if (!object.isMesh) return;
  const geometry = object.geometry;
  const positions = geometry.getAttribute('position');
  const triangles = geometry.index ? geometry.index.count / 3 : positions.count / 3;
  const distinct = new Set();
  for (let i = 0; i < positions.count; ++i)
    distinct.add([positions.getX(i), positions.getY(i), positions.getZ(i)].map((v) => +v.toPrecision(7)).join(','));
  lines.push(`mesh ${object.name} ${triangles} ${[...distinct].sort().join(';')}`);
});
lines.sort();
for (const line of lines) console.log(line);
