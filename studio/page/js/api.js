// Requests to the studio's server. State changes are JSON POSTs carrying the
// header the server asks of its own page; the browser adds the cookie and
// the Origin itself.

export class ApiError extends Error {
  constructor(status, message, body) {
    super(message);
    this.status = status;
    this.body = body;
  }
}

const NOT_ANSWERING = "The studio is not answering. It may have ended.";

async function answer(response) {
  let body = null;
  const type = response.headers.get("Content-Type") || "";
  if (type.includes("application/json")) {
    try {
      body = await response.json();
    } catch {
      body = null;
    }
  }
  if (!response.ok) {
    const message = (body && body.error) || `The studio answered ${response.status} ${response.statusText}.`;
    throw new ApiError(response.status, message, body);
  }
  return body;
}

async function send(path, init) {
  let response;
  try {
    response = await fetch(path, { credentials: "same-origin", cache: "no-store", ...init });
  } catch {
    throw new ApiError(0, NOT_ANSWERING, null);
  }
  return answer(response);
}

export function getJson(path) {
  return send(path, { method: "GET" });
}

export function postJson(path, body = {}) {
  return send(path, {
    method: "POST",
    headers: { "Content-Type": "application/json", "X-Lumaframer": "1" },
    body: JSON.stringify(body),
  });
}

// Sends a file's bytes; onProgress(sent, total) follows the upload, which
// fetch cannot report.
export function postFile(path, file, onProgress) {
  return new Promise((resolve, reject) => {
    const xhr = new XMLHttpRequest();
    xhr.open("POST", path);
    xhr.setRequestHeader("Content-Type", "application/octet-stream");
    xhr.setRequestHeader("X-Lumaframer", "1");
    xhr.responseType = "json";
    if (onProgress) xhr.upload.onprogress = (e) => onProgress(e.loaded, e.total);
    xhr.onload = () => {
      const body = xhr.response;
      if (xhr.status >= 200 && xhr.status < 300) resolve(body);
      else reject(new ApiError(xhr.status, (body && body.error) || `The studio answered ${xhr.status}.`, body));
    };
    xhr.onerror = () => reject(new ApiError(0, NOT_ANSWERING, null));
    xhr.send(file);
  });
}
