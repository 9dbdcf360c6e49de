// The stand-in's line format: fields separated by single spaces, each escaped so
// that it holds no space, control character or backslash of its own; "-" is absent.
export function escapeField(text) {
  if (text === null || text === undefined) return '-';
  text = String(text);
  if (text === '-') return '\\-';
  let out = '';
  for (const ch of text) {
    const code = ch.codePointAt(0);
    if (ch === '\\') out += '\\\\';
    else if (ch === ' ') out += '\\s';
    else if (ch === '\n') out += '\\n';
    else if (ch === '\r') out += '\\r';
    else if (ch === '\t') out += '\\t';
    else if (code < 0x20 || code === 0x7f) out += '\\x' + code.toString(16).padStart(2, '0');
    else out += ch;
  }
  return out;
}

// One field back to its text; undefined for a malformed escape.
export function unescapeField(field) {
  if (field === '-') return null;
  let out = '';
  for (let i = 0; i < field.length; i++) {
    const ch = field[i];
    if (ch !== '\\') {
      out += ch;
      continue;
    }
    const next = field[++i];
    if (next === '\\') out += '\\';
    else if (next === 's') out += ' ';
    else if (next === 'n') out += '\n';
    else if (next === 'r') out += '\r';
    else if (next === 't') out += '\t';
    else if (next === '-') out += '-';
    else if (next === 'x' && /^[0-9a-fA-F]{2}$/.test(field.slice(i + 1, i + 3))) {
      out += String.fromCharCode(parseInt(field.slice(i + 1, i + 3), 16));
      i += 2;
    } else return undefined;
  }
  return out;
}

export function parseLine(line) {
  const fields = line.split(' ').map(unescapeField);
  return fields.includes(undefined) ? null : fields;
}

export function joinFields(fields) {
  return fields.join(' ');
}
