// Reads an unpacked, uncompressed scene layer folder with @loaders.gl/i3s:
// the node pages through its node-page loader and every node's geometry
// buffer through its content loader. Prints one line per node with a mesh:
// "<index> <page vertexCount> <decoded vertexCount> <page featureCount>
// <distinct decoded feature ids>".
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {parse} from '@loaders.gl/core';
import {I3SNodePageLoader, I3SContentLoader} from '@loaders.gl/i3s';

const folder = process.argv[2];
const read = (path) => {
  const bytes = readFileSync(join(folder, path));
  return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
};
const layer = JSON.parse(Buffer.from(read('3dSceneLayer.json')).toString('utf8'));
const lines = [];
for (let page = 0; ; ++page) {
  let data;
  try {
    data = read(`nodepages/${page}.json`);
  } catch {
    break;
  }
  const nodePage = await parse(data, I3SNodePageLoader);
  for (const node of nodePage.nodes) {
    if (!node.mesh) continue;
    const document = JSON.parse(Buffer.from(read(`nodes/${node.index}/3dNodeIndexDocument.json`)).toString('utf8'));
    const content = await parse(read(`nodes/${node.index}/geometries/0.bin`), I3SContentLoader, {
      i3s: {
        decodeTextures: false,
        _tileOptions: {isDracoGeometry: false, attributeUrls: [], mbs: document.mbs,
                       materialDefinition: layer.materialDefinitions[node.mesh.material.definition]},
        _tilesetOptions: {store: layer.store, attributeStorageInfo: layer.attributeStorageInfo, fields: layer.fields},
      },
      worker: false,
    });
    const ids = new Set(Array.from(content.featureIds));
    lines.push(`${node.index} ${node.mesh.geometry.vertexCount} ${content.vertexCount} ` +
               `${node.mesh.geometry.featureCount} ${ids.size}`);
  }
}
console.log(lines.join('\n'));
