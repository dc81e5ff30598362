// Validates a JSON document against a JSON Schema (draft-06 or later) with ajv, checking the formats too
// ("uri", "date-time", ...), which a validator without format checks lets pass.
// Usage: node validate-json.js SCHEMA DOCUMENT; exit 0 when valid, 1 with the errors on stderr otherwise.
"use strict";
const fs = require("fs");
const Ajv = require("ajv");
const addFormats = require("ajv-formats");

const [schemaFile, documentFile] = process.argv.slice(2);
if (!schemaFile || !documentFile) {
    console.error("usage: node validate-json.js SCHEMA DOCUMENT");
    process.exit(2);
}
const ajv = new Ajv({ allErrors: true, strict: false });
ajv.addMetaSchema(require("ajv/dist/refs/json-schema-draft-06.json"));
addFormats(ajv);
// The schema names a "color" format that ajv-formats lacks; the exports write none, so a plain CSS hex colour will do.
ajv.addFormat("color", /^#(?:[0-9a-fA-F]{3}){1,2}$/);
const validate = ajv.compile(JSON.parse(fs.readFileSync(schemaFile, "utf8")));
if (validate(JSON.parse(fs.readFileSync(documentFile, "utf8")))) process.exit(0);
for (const e of validate.errors) console.error(`${e.instancePath || "/"} ${e.message}`);
process.exit(1);
