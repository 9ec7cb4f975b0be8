// Draws a background gradient as the player paints it, so the page can
// show each style with the chosen colours: the nine styles map to eight
// shapes (strips, mirrored strips, shrinking ellipses and rectangles, fans,
// diagonals), each stepping from colour 1 to colour 2.

const STYLE_SHAPES = ["horizontal", "vertical", "horizontal", "elliptic", "rectangular", "vertical-mirror",
  "horizontal-mirror", "fans", "diagonal"];

export const GRADIENT_NAMES = ["Left to right", "Top to bottom", "Left to right, as the first", "Ellipses", "Rectangles",
  "Mirrored, top and bottom", "Mirrored, left and right", "Fans", "Diagonal"];

function rgb(hex) {
  const n = parseInt(hex.slice(1), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

// Step i of `steps` from c1 to c2, rounded as the player rounds.
function step(c1, c2, i, steps) {
  const channel = (a, b) => a + (steps > 0 ? Math.round((i * (b - a)) / steps) : 0);
  return `rgb(${channel(c1[0], c2[0])},${channel(c1[1], c2[1])},${channel(c1[2], c2[2])})`;
}

const DRAW = {
  horizontal(g, w, h, a, b) {
    for (let i = 0; i <= 255; i += 1) {
      g.fillStyle = step(a, b, i, 255);
      const x0 = Math.round((i * w) / 256);
      g.fillRect(x0, 0, Math.round(((i + 1) * w) / 256) - x0, h);
    }
  },
  vertical(g, w, h, a, b) {
    for (let i = 0; i <= 255; i += 1) {
      g.fillStyle = step(a, b, i, 255);
      const y0 = Math.round((i * h) / 256);
      g.fillRect(0, y0, w, Math.round(((i + 1) * h) / 256) - y0);
    }
  },
  elliptic(g, w, h, a, b) {
    let x1 = -w / 4;
    let x2 = w + w / 4 + 4;
    let y1 = -h / 4;
    let y2 = h + h / 4 + 4;
    const dx = (w / 4 + w / 2) / 155;
    const dy = (h / 4 + h / 2) / 155;
    for (let i = 0; i <= 155; i += 1) {
      x1 += dx; x2 -= dx; y1 += dy; y2 -= dy;
      if (x2 <= x1 || y2 <= y1) break;
      g.fillStyle = step(a, b, i, 155);
      g.beginPath();
      g.ellipse((x1 + x2) / 2, (y1 + y2) / 2, (x2 - x1) / 2, (y2 - y1) / 2, 0, 0, Math.PI * 2);
      g.fill();
    }
  },
  rectangular(g, w, h, a, b) {
    for (let i = 0; i <= 255; i += 1) {
      const dx = (w / 2 / 255) * i;
      const dy = (h / 2 / 255) * i;
      g.fillStyle = step(a, b, i, 255);
      g.fillRect(dx, dy, w - 2 * dx, h - 2 * dy);
    }
  },
  "vertical-mirror"(g, w, h, a, b) {
    const half = Math.floor(h / 2);
    for (let i = 0; i <= half; i += 1) {
      g.fillStyle = step(a, b, i, half);
      g.fillRect(0, i, w, 1);
      g.fillRect(0, h - 1 - i, w, 1);
    }
  },
  "horizontal-mirror"(g, w, h, a, b) {
    const half = Math.floor(w / 2);
    for (let i = 0; i <= half; i += 1) {
      g.fillStyle = step(a, b, i, half);
      g.fillRect(i, 0, 1, h);
      g.fillRect(w - 1 - i, 0, 1, h);
    }
  },
  fans(g, w, h, a, b) {
    const cx = Math.floor(w / 2);
    const cy = Math.floor(h / 2);
    const tri = (p, q) => {
      g.beginPath();
      g.moveTo(cx, cy);
      g.lineTo(p[0], p[1]);
      g.lineTo(q[0], q[1]);
      g.closePath();
      g.fill();
    };
    for (let i = 0; i <= 255; i += 1) {
      const xa = (i * w) / 255;
      const xb = ((i + 1) * w) / 255;
      const ya = (i * h) / 255;
      const yb = ((i + 1) * h) / 255;
      g.fillStyle = step(a, b, i, 255);
      tri([0, ya], [0, yb]);
      tri([w, h - ya], [w, h - yb]);
      tri([xa, 0], [xb, 0]);
      tri([w - xa, h], [w - xb, h]);
    }
  },
  diagonal(g, w, h, a, b) {
    for (let i = 0; i <= 255; i += 1) {
      const xa = (i * Math.floor(w / 2)) / 255;
      const ya = (i * Math.floor(h / 2)) / 255;
      g.fillStyle = step(a, b, i, 255);
      g.beginPath();
      g.moveTo(xa, ya);
      g.lineTo(0, h);
      g.lineTo(w - xa, h - ya);
      g.lineTo(w, 0);
      g.closePath();
      g.fill();
    }
  },
};

// Paints style 0..8 over the whole canvas.
export function drawGradient(canvas, style, colour1, colour2) {
  const g = canvas.getContext("2d");
  const { width, height } = canvas;
  const a = rgb(colour1);
  const b = rgb(colour2);
  g.fillStyle = step(a, b, 0, 1);
  g.fillRect(0, 0, width, height);
  const shape = STYLE_SHAPES[style] || STYLE_SHAPES[0];
  DRAW[shape](g, width, height, a, b);
}
