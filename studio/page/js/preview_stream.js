// Reading the studio's streamed previews: a POST whose answer is a multipart
// stream of JPEG frames (and JSON news), each part with headers saying what
// it shows. Frames are decoded as they come and only the newest one waits
// to be drawn, so a page that draws slower than the stream never falls
// behind the show's clock.

import { ApiError } from "./api.js";

const enc = new TextEncoder();
const CRLF2 = enc.encode("\r\n\r\n");

function find(bytes, pattern, from) {
  outer: for (let i = from; i <= bytes.length - pattern.length; i++) {
    for (let j = 0; j < pattern.length; j++) if (bytes[i + j] !== pattern[j]) continue outer;
    return i;
  }
  return -1;
}

function parseHeaders(text) {
  const headers = {};
  for (const line of text.split("\r\n")) {
    const colon = line.indexOf(":");
    if (colon > 0) headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
  }
  return headers;
}

// Streams `path` with `body`; onPart({ headers, bytes }) for each part, in
// order. Resolves when the stream ends; rejects with ApiError for a refusal.
export async function streamParts(path, body, onPart, signal) {
  const response = await fetch(path, {
    method: "POST",
    credentials: "same-origin",
    cache: "no-store",
    headers: { "Content-Type": "application/json", "X-Lumaframer": "1" },
    body: JSON.stringify(body),
    signal,
  });
  if (!response.ok) {
    let message = `The studio answered ${response.status}.`;
    try { message = (await response.json()).error || message; } catch { /* not JSON */ }
    throw new ApiError(response.status, message, null);
  }
  const reader = response.body.getReader();
  let buffer = new Uint8Array(0);
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return;
    const joined = new Uint8Array(buffer.length + value.length);
    joined.set(buffer);
    joined.set(value, buffer.length);
    buffer = joined;
    // Whole parts: "--lfframe\r\n" headers "\r\n\r\n" body(Content-Length) "\r\n".
    for (;;) {
      const start = find(buffer, enc.encode("--lfframe\r\n"), 0);
      if (start < 0) break;
      const end = find(buffer, CRLF2, start);
      if (end < 0) break;
      const headers = parseHeaders(new TextDecoder().decode(buffer.subarray(start + 11, end)));
      const length = Number(headers["content-length"] || 0);
      const bodyStart = end + 4;
      if (buffer.length < bodyStart + length + 2) break;
      const bytes = buffer.slice(bodyStart, bodyStart + length);
      buffer = buffer.slice(bodyStart + length + 2);
      onPart({ headers, bytes });
    }
  }
}

// Plays a stream onto `canvas`: the newest frame drawn at the next
// animation frame, its headers put on the canvas as data-* (frame, time,
// item, effect) in the same step, so that what is drawn and what it says
// always agree. onNews(json) for the stream's JSON parts, onFrame(headers)
// after each frame drawn.
export function playOnCanvas(canvas, path, body, { onNews, onFrame, signal } = {}) {
  let newest = null;
  let drawing = false;
  const draw = () => {
    drawing = false;
    if (!newest) return;
    const { bitmap, headers } = newest;
    newest = null;
    if (canvas.width !== bitmap.width) canvas.width = bitmap.width;
    if (canvas.height !== bitmap.height) canvas.height = bitmap.height;
    canvas.getContext("2d").drawImage(bitmap, 0, 0);
    bitmap.close();
    for (const key of ["x-frame", "x-time", "x-item", "x-effect"]) {
      if (headers[key] !== undefined) canvas.dataset[key.slice(2)] = headers[key];
    }
    canvas.dataset.drawn = String(Number(canvas.dataset.drawn || 0) + 1);
    if (onFrame) onFrame(headers);
  };
  let chain = Promise.resolve();
  return streamParts(path, body, ({ headers, bytes }) => {
    const type = headers["content-type"] || "";
    if (type.startsWith("application/json")) {
      const news = JSON.parse(new TextDecoder().decode(bytes));
      // News comes after the frames before it are drawn.
      chain = chain.then(() => { if (onNews) onNews(news); });
      return;
    }
    chain = chain.then(async () => {
      const bitmap = await createImageBitmap(new Blob([bytes], { type }));
      if (newest) newest.bitmap.close();
      newest = { bitmap, headers };
      if (!drawing) {
        drawing = true;
        requestAnimationFrame(draw);
      }
    });
  }, signal).then(() => chain).then(() => new Promise((resolve) => {
    // The last frame is drawn before the play counts as ended.
    requestAnimationFrame(() => { draw(); resolve(); });
  }));
}
