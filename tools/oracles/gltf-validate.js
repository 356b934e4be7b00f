// Validates one .glb or .gltf file with the Khronos glTF validator.
//   node gltf-validate.js FILE
// Prints "error CODE POINTER" for each error and "warning CODE POINTER" for
// each warning, then a summary line; exit status 1 on any error, 2 when the
// file cannot be read or validated. Resources the document names (buffers,
// images) are read beside the file after percent-decoding their uri.
"use strict";

const fs = require("fs");
const path = require("path");
const validator = require("gltf-validator");

async function main() {
  const file = process.argv[2];
  if (!file) {
    console.error("usage: node gltf-validate.js FILE");
    return 2;
  }
  const folder = path.dirname(path.resolve(file));
  const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
    uri: path.basename(file),
    maxIssues: 0,
    externalResourceFunction: (uri) =>
      new Promise((resolve, reject) => {
        const target = path.resolve(folder, decodeURIComponent(uri));
        if (path.relative(folder, target).startsWith("..")) {
          reject(new Error("outside the file's folder: " + uri));
          return;
        }
        fs.readFile(target, (error, data) => (error ? reject(error) : resolve(new Uint8Array(data))));
      }),
  });
  const messages = report.issues.messages || [];
  for (const message of messages) {
    if (message.severity === 0)
      console.log("error " + message.code + " " + (message.pointer || ""));
    else if (message.severity === 1)
      console.log("warning " + message.code + " " + (message.pointer || ""));
  }
  console.log("errors " + report.issues.numErrors + " warnings " + report.issues.numWarnings);
  return report.issues.numErrors > 0 ? 1 : 0;
}

main().then(
  (status) => process.exit(status),
  (error) => {
    console.error("gltf-validate: " + error.message);
    process.exit(2);
  }
);
