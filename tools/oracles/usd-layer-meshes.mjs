// Prints what three.js reads of the meshes of one crate layer or USDZ
// package, one line each, sorted: "mesh <triangles> <world box min x,y,z>
// <max x,y,z>", with the transforms it composes applied.
// Textures are not loaded (no DOM here): their failures are ignored.
import { readFileSync } from 'node:fs';
import { Box3 } from 'three';
import { USDLoader } from 'three/examples/jsm/loaders/USDLoader.js';

process.on('unhandledRejection', () => {});
const bytes = readFileSync(process.argv[2]);
const group = new USDLoader().parse(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
group.updateMatrixWorld(true);
const lines = [];
const round = (v) => +v.toPrecision(7);
group.traverse((object) => {
  if (!object.isMesh) return;
  const geometry = object.geometry;
  const positions = geometry.getAttribute('position');
  const triangles = geometry.index ? geometry.index.count / 3 : positions.count / 3;
  const box = new Box3().setFromBufferAttribute(positions).applyMatrix4(object.matrixWorld);
  lines.push(`mesh ${triangles} ${[box.min.x, box.min.y, box.min.z].map(round).join(',')} ` +
             `${[box.max.x, box.max.y, box.max.z].map(round).join(',')}`);
});
lines.sort();
for (const line of lines) console.log(line);
