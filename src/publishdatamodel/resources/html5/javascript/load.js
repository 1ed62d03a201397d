// The HTML5 tour viewer. The tour page declares the loading-window settings `so` after this
// script, so the work waits for the page: then the constants (vq_config_tables.js beside this
// file) and the tour's configuration (so.iniFile) come in by script elements, since file://
// pages may not read files by XHR. The configuration is a block-permuted string: it is restored
// on UTF-16 code units and parsed as XML, and the scene is shown as a cube of six CSS 3D
// transformed faces holding <img> tiles (WebGL cannot texture file:// images), level by level
// from scene/N/{level-1}_{face}_{row}_{column}.jpg. vq_toolbar.js adds the tool bar, the
// control buttons, the pop-up windows and what the buttons do.
//
// Texts of the configuration reach the page only as text (textContent, attribute setters).
//
// Hook for tests and timing: an object `VQViewerHooks` declared before this script may hold
// `holdTiles` (tiles wait for viewer.releaseTiles()), `ready(viewer)` (called once the first
// view is on screen) and `timing(what, ms)`. The root element carries data-vq-state,
// data-vq-level, and the page's clock (milliseconds since it began to load) when the first
// view was put up, data-vq-first-paint-ms, and when the finest level the view asks for had
// all its tiles in view, data-vq-finest-level-ms; tiles count once loaded.
(function (global) {
  "use strict";

  var document = global.document;
  var VQ = global.VQViewer = global.VQViewer || {};
  var ownScript = document.currentScript;
  var DEG = Math.PI / 180;
  var TILE_EDGE = 512;
  // Edge of a face in CSS pixels of its own plane, divisible by the tile counts a side up to
  // level 9. The browser paints the faces at their scale on screen whatever this is, but a
  // larger plane costs more where the faces are seen from afar.
  var FACE_EDGE = 960;
  // The cube's faces are cut from the panorama's left edge on (the front face's middle), while
  // pan 0 of the configuration, as of the publish dialog and its preview, is the panorama's
  // middle: the view turns the cube by half a turn more than its pan.
  var CUBE_PAN = 180;

  // ---- pure helpers (also used by the script tests) ----

  // The configuration text from its permuted form: the scrambler moved unit i + perm[k] of
  // each block of 26 to i + k, for every block that has a unit after it.
  VQ.unpermuteText = function (text, perm) {
    var n = perm.length;
    var m = text.length;
    var out = new Array(m);
    var i = 0;
    for (; i + n < m; i += n) {
      for (var k = 0; k < n; k++) out[i + perm[k]] = text.charAt(i + k);
    }
    for (; i < m; i++) out[i] = text.charAt(i);
    return out.join("");
  };

  VQ.descrambleConfig = function (text) {
    if (typeof global.VQ_CONFIG_TEXT_PERMUTATION === "undefined") {
      throw new Error("the configuration constants are missing");
    }
    return VQ.unpermuteText(String(text), global.VQ_CONFIG_TEXT_PERMUTATION);
  };

  VQ.number = function (text, fallback) {
    var v = parseFloat(text);
    return isFinite(v) ? v : fallback;
  };

  VQ.flag = function (text) {
    return String(text).replace(/^\s+|\s+$/g, "") === "true";
  };

  // "x,y,w,h" (blanks allowed) as numbers; missing parts are 0.
  VQ.bounds = function (text) {
    var p = String(text || "").split(",");
    var n = function (i) { return VQ.number(p[i], 0); };
    return { x: n(0), y: n(1), w: n(2), h: n(3) };
  };

  // "A,R,G,B" in decimal as a CSS colour; `fallback` when it does not parse.
  VQ.colour = function (text, fallback) {
    var p = String(text || "").split(",");
    if (p.length !== 4) return fallback;
    var v = [];
    for (var i = 0; i < 4; i++) {
      var c = parseInt(p[i], 10);
      if (!(c >= 0 && c <= 255)) return fallback;
      v.push(c);
    }
    return "rgba(" + v[1] + "," + v[2] + "," + v[3] + "," + (v[0] / 255) + ")";
  };

  // Fields of view: the configuration holds horizontal ones for the configured viewer size;
  // the viewer keeps the vertical one and applies it to the real window.
  VQ.verticalFov = function (hfov, width, height) {
    return 2 * Math.atan(Math.tan(hfov * DEG / 2) * height / width) / DEG;
  };
  VQ.horizontalFov = function (vfov, width, height) {
    return 2 * Math.atan(Math.tan(vfov * DEG / 2) * width / height) / DEG;
  };

  // Top-left corner of an item w x h at cell `anchor` (0..8, row by row) of a 3 x 3 grid over
  // W x H, moved by (dx, dy); any other anchor counts as 0.
  VQ.placeItem = function (anchor, W, H, w, h, dx, dy) {
    var a = Math.floor(anchor);
    if (!(a >= 0 && a <= 8)) a = 0;
    var col = a % 3;
    var row = Math.floor(a / 3);
    return { x: col * (W / 2 - w / 2) + dx, y: row * (H / 2 - h / 2) + dy };
  };

  // Tiles a side at level l (1-based): l up to level 5, then 2^(l-3).
  VQ.tilesPerSide = function (level) {
    return level <= 5 ? level : Math.pow(2, level - 3);
  };

  // The coarsest level whose face is at least `facePixels` device pixels, else the finest.
  VQ.chooseLevel = function (facePixels, levels) {
    var top = Math.max(1, Math.floor(levels));
    for (var l = 1; l < top; l++) {
      if (VQ.tilesPerSide(l) * TILE_EDGE >= facePixels) return l;
    }
    return top;
  };

  // A relative path of the configuration as a URL: each part percent-encoded, so a name with
  // "#", "?" or "%" still names its file.
  VQ.pathUrl = function (path) {
    return String(path).split("/").map(function (part) {
      return encodeURIComponent(part);
    }).join("/");
  };

  VQ.tileUrl = function (sceneName, level, face, row, col) {
    return "scene/" + VQ.pathUrl(sceneName) + "/" +
        (level - 1) + "_" + face + "_" + row + "_" + col + ".jpg";
  };

  // The address when it is an http, https or mailto link, else null: nothing else opens.
  VQ.safeLink = function (address) {
    var text = String(address || "").replace(/^\s+|\s+$/g, "");
    var url;
    try {
      url = new URL(text);
    } catch (e) {
      return null;
    }
    if (url.protocol === "http:" || url.protocol === "https:") return url.hostname ? url.href : null;
    if (url.protocol === "mailto:") return url.href;
    return null;
  };

  // What an action text of the configuration asks for.
  VQ.parseAction = function (text) {
    var t = String(text || "").replace(/^\s+|\s+$/g, "");
    var cdata = /^<!\[CDATA\[([\s\S]*)\]\]>$/.exec(t);
    if (cdata) t = cdata[1].replace(/^\s+|\s+$/g, "");
    if (/^<mailTo>/.test(t)) {
      var doc = new DOMParser().parseFromString(t, "text/xml");
      if (doc.getElementsByTagName("parsererror").length) return { kind: "none" };
      var part = function (name) {
        var e = doc.getElementsByTagName(name)[0];
        return e ? e.textContent : "";
      };
      return { kind: "mail", address: part("address"), subject: part("subject"), body: part("body") };
    }
    var call = /^([A-Za-z]+)\(([\s\S]*)\)$/.exec(t);
    if (!call) return { kind: "none" };
    var args = call[2];
    var list = args.split(",");
    switch (call[1]) {
      case "print":
        return { kind: "print" };
      case "popupWindow":
        return { kind: "popup", name: args };
      case "showHidePopupWindow":
        return { kind: "togglePopup", name: list[0] };
      case "closePopupWindow":
        return { kind: "closePopup", name: list[0] };
      case "playPauseBgSound":
        // The file's safe name may hold commas: the flag follows the last one.
        var comma = args.lastIndexOf(",");
        return { kind: "sound", path: comma < 0 ? args : args.slice(0, comma) };
      case "linkURL":
        return { kind: "link", url: args };
      default:
        return { kind: "none" };
    }
  };

  VQ.supports3d = function (style, css) {
    if (!style || !("perspective" in style || "webkitPerspective" in style)) return false;
    if (css && typeof css.supports === "function") {
      return css.supports("transform-style", "preserve-3d") ||
          css.supports("-webkit-transform-style", "preserve-3d");
    }
    return true;
  };

  // ---- the configuration ----

  function child(el, name) {
    for (var c = el ? el.firstElementChild : null; c; c = c.nextElementSibling) {
      if (c.tagName === name) return c;
    }
    return null;
  }

  function children(el, name) {
    var list = [];
    for (var c = el ? el.firstElementChild : null; c; c = c.nextElementSibling) {
      if (c.tagName === name) list.push(c);
    }
    return list;
  }

  function text(el, name) {
    var c = child(el, name);
    return c ? c.textContent : "";
  }

  function readButton(el) {
    var b = {
      name: text(el, "name"),
      type: text(el, "ButtonType") === "Toggle" ? "Toggle" : "Default",
      location: VQ.number(text(el, "location"), 0),
      bounds: VQ.bounds(text(el, "bounds")),
      normalImg: text(el, "normalImg"),
      overImg: text(el, "overImg"),
      pressImg: text(el, "pressImg"),
      hint: text(el, "hint"),
      hintTriggerTime: VQ.number(text(el, "hintTriggerTime"), 250),
      hintDisplayTime: VQ.number(text(el, "hintDisplayTime"), 2000),
      action: text(el, "action")
    };
    if (b.type === "Toggle") {
      b.selectNormalImg = text(el, "selectNormalImg");
      b.selectOverImg = text(el, "selectOverImg");
      b.selectPressImg = text(el, "selectPressImg");
      b.selectHint = text(el, "selectHint");
    }
    return b;
  }

  function readHotspot(el) {
    return {
      name: text(el, "name"),
      bounds: VQ.bounds(text(el, "bounds")),
      hint: text(el, "hint"),
      isInitShow: text(el, "isInitShow") !== "false",
      normalImg: text(el, "normalImg"),
      overImg: text(el, "overImg"),
      pressImg: text(el, "pressImg"),
      action: text(el, "action")
    };
  }

  function readContainer(el) {
    var map = child(el, "QHGoogleMapViewer");
    return {
      name: text(el, "name"),
      location: VQ.number(text(el, "location"), 0),
      bounds: VQ.bounds(text(el, "bounds")),
      isInitShow: VQ.flag(text(el, "isInitShow")),
      bgColor: text(el, "bgColor"),
      buttons: children(el, "QHButton").map(readButton),
      map: map ? {
        bounds: VQ.bounds(text(map, "bounds")),
        bgColor: text(map, "BgColor"),
        borderColor: text(map, "BorderColor"),
        lng: VQ.number(text(map, "lngCenter"), 0),
        lat: VQ.number(text(map, "latCenter"), 0),
        level: VQ.number(text(map, "level"), 10),
        showToolBar: VQ.flag(text(map, "showToolBar")),
        initMapType: VQ.number(text(map, "initMapType"), 1)
      } : null
    };
  }

  // The parts of the configuration the viewer uses; throws when the text is no configuration.
  VQ.parseConfig = function (xmlText) {
    var doc = new DOMParser().parseFromString(xmlText, "text/xml");
    var root = doc.documentElement;
    if (!root || root.tagName !== "Root" || doc.getElementsByTagName("parsererror").length) {
      throw new Error("the tour configuration is not readable");
    }
    var sys = child(root, "System");
    var timer = child(sys, "playSceneTimer");
    var menu = children(child(sys, "ContextMenu"), "MenuItem").map(function (item) {
      return { name: text(item, "name"), action: text(item, "action") };
    });
    var main = child(child(root, "QHMainWindow"), "QHUIContainer");
    var sceneViewer = child(main, "QHSceneViewer");
    var scene = child(child(root, "SceneSet"), "Scene");
    if (!scene) throw new Error("the tour configuration has no scene");
    var detail = String(text(scene, "detailInfo")).split(",");
    var n = function (el, name, fallback) { return VQ.number(text(el, name), fallback); };
    var mapItems = child(child(child(root, "GoogleMap"), "Map"), "ItemSet");
    return {
      system: {
        builderSN: text(sys, "builderSN"),
        bgSound: text(sys, "bgSound"),
        soundLoop: VQ.flag(text(sys, "soundLoop")),
        mouseWheel: text(sys, "isEnabledMouseWheel") !== "false",
        fullWindow: VQ.flag(text(sys, "isMainWindowFullScreen")),
        playSceneTimer: timer ? VQ.number(timer.textContent, null) : null,
        dampSpeed: n(sys, "dampSpeed", 20),
        direction: text(sys, "Direction") === "Backward" ? "Backward" : "Forward",
        showToolBar: VQ.flag(text(sys, "isH5ShowToolBar")),
        mapName: text(sys, "mapName"),
        mapZipPath: text(sys, "gmapZipPath"),
        contextMenu: menu.filter(function (m) { return m.name !== ""; })
      },
      viewer: {
        bounds: VQ.bounds(text(sceneViewer, "bounds")),
        scaleWidth: VQ.flag(text(sceneViewer, "scaleWidth")),
        scaleHeight: VQ.flag(text(sceneViewer, "scaleHeight"))
      },
      buttons: children(main, "QHButton").map(readButton),
      windows: children(main, "QHWindow").map(function (w) {
        return {
          name: text(w, "name"),
          location: n(w, "location", 4),
          bounds: VQ.bounds(text(w, "bounds")),
          bgImg: text(w, "bgImg"),
          hideTitle: text(w, "HideTitle") === "1"
        };
      }),
      containers: children(main, "QHUIContainer").map(readContainer),
      scene: {
        name: text(scene, "name"),
        kind: text(scene, "SceneKind"),
        levels: Math.max(1, Math.floor(n(scene, "sceneBlock", 1))),
        face: VQ.number(detail[1], 0),
        tile: VQ.number(detail[2], TILE_EDGE),
        effect: text(scene, "SceneEffectType"),
        effectTime: n(scene, "effectTime", 0),
        pan: n(scene, "pan", 0),
        tilt: n(scene, "tilt", 0),
        fov: n(scene, "fov", 90),
        minPan: n(scene, "minPan", -180),
        maxPan: n(scene, "maxPan", 180),
        minTilt: n(scene, "minTilt", -90),
        maxTilt: n(scene, "maxTilt", 90),
        minFov: n(scene, "minFov", 1),
        maxFov: n(scene, "maxFov", 170),
        speed: n(scene, "speed", 0),
        hfov: n(scene, "hfov", 360),
        hotspots: children(child(scene, "HotspotSet"), "Hotspot").map(readHotspot)
      },
      mapHotspots: children(mapItems, "Hotspot").map(readHotspot)
    };
  };

  // ---- the cube ----

  // Viewing direction (u right, w forward, v down) of face point (a, b), both -1..1, of face f:
  // 0 front, 1 right, 2 back, 3 left, 4 top, 5 bottom, as the cube faces are cut.
  function faceDirection(f, a, b) {
    switch (f) {
      case 0: return [a, 1, b];
      case 1: return [1, -a, b];
      case 2: return [-a, -1, b];
      case 3: return [-1, a, b];
      case 4: return [a, b, -1];
      default: return [a, -b, 1];
    }
  }

  function unit(d) {
    var l = Math.sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    return [d[0] / l, d[1] / l, d[2] / l];
  }

  function angleBetween(p, q) {
    var c = p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
    return Math.acos(Math.max(-1, Math.min(1, c)));
  }

  // The face planes in CSS space (x right, y down, z toward the eye): faces 0..3 turn about the
  // vertical axis by their longitude, the top and bottom about the horizontal one.
  var FACE_TRANSFORMS = ["rotateY(0deg)", "rotateY(-90deg)", "rotateY(-180deg)",
                         "rotateY(-270deg)", "rotateX(-90deg)", "rotateX(90deg)"];

  // The face beside each side of a face (left, right, top, bottom, as the face's tiles lie).
  var FACE_NEIGHBOURS = [[3, 1, 4, 5], [0, 2, 4, 5], [1, 3, 4, 5], [2, 0, 4, 5], [3, 1, 2, 0],
                         [3, 1, 0, 2]];
  // Screen pixels by which a face's backing reaches under the faces painted after it.
  var BACKING_REACH = 4;

  // Runs `fn` once what has changed is on screen: after the second frame from now, or after a
  // moment when the page makes no frames (a page whose DOM is only read).
  function afterPaint(fn) {
    var done = false;
    var once = function () {
      if (done) return;
      done = true;
      fn();
    };
    global.requestAnimationFrame(function () { global.requestAnimationFrame(once); });
    global.setTimeout(once, 250);
  }

  function now() {
    return global.performance && performance.now ? performance.now() : Date.now();
  }

  function element(tag, className, parent) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (parent) parent.appendChild(e);
    return e;
  }

  function setStyles(e, styles) {
    for (var k in styles) {
      if (Object.prototype.hasOwnProperty.call(styles, k)) e.style[k] = styles[k];
    }
  }

  function clamp(v, lo, hi) {
    return v < lo ? lo : (v > hi ? hi : v);
  }

  function Viewer(root, model, hooks) {
    var self = this;
    var scene = model.scene;
    var cfg = model.viewer.bounds;
    var cfgW = cfg.w > 0 ? cfg.w : 640;
    var cfgH = cfg.h > 0 ? cfg.h : 480;
    this.root = root;
    this.model = model;
    this.hooks = hooks || {};
    this.frameListeners = [];
    this.layers = [];
    this.level = 1;
    this.finestReported = false;
    this.holding = !!this.hooks.holdTiles;

    // Limits and view, in degrees; the field of view is kept vertical.
    this.vMinFov = VQ.verticalFov(scene.minFov, cfgW, cfgH);
    this.vMaxFov = VQ.verticalFov(scene.maxFov, cfgW, cfgH);
    if (!(this.vMinFov > 0)) this.vMinFov = 1;
    if (!(this.vMaxFov >= this.vMinFov)) this.vMaxFov = Math.max(this.vMinFov, 120);
    this.vMaxFov = Math.min(this.vMaxFov, 170);
    this.panLimited = scene.maxPan - scene.minPan < 360;
    this.pan = 0;
    this.tilt = 0;
    this.vfov = 60;
    this.setView(scene.pan, scene.tilt, VQ.verticalFov(scene.fov, cfgW, cfgH));

    // Auto-rotation: `speed` degrees a second, its sign the direction.
    this.autoSpeed = scene.speed;
    this.autoOn = this.autoSpeed !== 0;
    this.autoPausedByUser = false;
    this.resumeMs = model.system.playSceneTimer;
    this.resumeTimer = null;
    this.velocity = null;
    this.lastFrame = 0;
    this.frameRequested = false;

    setStyles(root, {
      position: "absolute", left: "0", top: "0", overflow: "hidden",
      width: model.viewer.scaleWidth ? "100%" : cfgW + "px",
      height: model.viewer.scaleHeight ? "100%" : cfgH + "px"
    });
    this.stage = element("div", "vq_stage", null);
    setStyles(this.stage, { position: "absolute", left: "0", top: "0", width: "100%",
                            height: "100%", overflow: "hidden", cursor: "move" });
    root.insertBefore(this.stage, root.firstChild);
    // Two faces that meet edge to edge leave a line of the page between them, where the
    // browser smooths the edge of each; faces that cut one another lose one of them in its
    // painting. So each face has a camera of its own (its own 3D context): the faces are
    // painted in their order, and a face's backing, its first-level picture stretched a few
    // pixels past the sides it shares with later faces, shows through that line.
    this.cameras = [];
    this.faces = [];
    this.backings = [];
    for (var f = 0; f < 6; f++) {
      var camera = element("div", "vq_camera", this.stage);
      setStyles(camera, { position: "absolute", left: "50%", top: "50%", width: "0",
                          height: "0", transformStyle: "preserve-3d" });
      var face = element("div", "vq_face", camera);
      setStyles(face, {
        position: "absolute", width: FACE_EDGE + "px", height: FACE_EDGE + "px",
        left: (-FACE_EDGE / 2) + "px", top: (-FACE_EDGE / 2) + "px",
        backfaceVisibility: "hidden",
        transform: FACE_TRANSFORMS[f] + " translateZ(" + (-FACE_EDGE / 2) + "px)"
      });
      face.setAttribute("data-face", String(f));
      var backing = element("img", "vq_backing", face);
      backing.alt = "";
      backing.draggable = false;
      setStyles(backing, { position: "absolute", left: "0", top: "0", width: FACE_EDGE + "px",
                           height: FACE_EDGE + "px", transformOrigin: "0 0", display: "block",
                           visibility: "hidden" });
      backing.setAttribute("data-level", "0");
      this.cameras.push(camera);
      this.faces.push(face);
      this.backings.push(backing);
    }
    this.hotspotLayer = element("div", "vq_hotspots", root);
    this.ui = element("div", "vq_ui", root);
    setStyles(this.ui, { position: "absolute", left: "0", top: "0", width: "100%",
                         height: "100%", pointerEvents: "none" });
    this.bindInput();
    global.addEventListener("resize", function () { self.changed(); });
  }

  Viewer.prototype.width = function () { return this.stage.clientWidth || 1; };
  Viewer.prototype.height = function () { return this.stage.clientHeight || 1; };

  // Distance of the eye from the picture plane, CSS pixels.
  Viewer.prototype.perspective = function () {
    return (this.height() / 2) / Math.tan(this.vfov * DEG / 2);
  };

  Viewer.prototype.horizontalFov = function () {
    return VQ.horizontalFov(this.vfov, this.width(), this.height());
  };

  Viewer.prototype.setView = function (pan, tilt, vfov) {
    var s = this.model.scene;
    this.vfov = clamp(isFinite(vfov) ? vfov : this.vfov, this.vMinFov, this.vMaxFov);
    var p = isFinite(pan) ? pan : this.pan;
    if (this.panLimited) {
      p = clamp(p, s.minPan, s.maxPan);
    } else {
      p = ((p + 180) % 360 + 360) % 360 - 180;
    }
    this.pan = p;
    this.tilt = clamp(isFinite(tilt) ? tilt : this.tilt, Math.max(-90, s.minTilt),
                      Math.min(90, s.maxTilt));
    this.changed();
  };

  Viewer.prototype.zoomBy = function (factor) {
    this.setView(this.pan, this.tilt, this.vfov * factor);
  };

  // The viewing direction in the cube's terms, as (u, w, v).
  Viewer.prototype.direction = function () {
    var ct = Math.cos(this.tilt * DEG);
    var lon = (this.pan + CUBE_PAN) * DEG;
    return [Math.sin(lon) * ct, Math.cos(lon) * ct, -Math.sin(this.tilt * DEG)];
  };

  // Screen position of the direction (pan, tilt) in degrees, or null when it is behind.
  Viewer.prototype.project = function (pan, tilt) {
    var d = [Math.sin(pan * DEG) * Math.cos(tilt * DEG), Math.cos(pan * DEG) * Math.cos(tilt * DEG),
             -Math.sin(tilt * DEG)];
    // Into camera space: undo the pan about the vertical, then the tilt.
    var cp = Math.cos(this.pan * DEG), sp = Math.sin(this.pan * DEG);
    var x = d[0] * cp - d[1] * sp;
    var fwd = d[0] * sp + d[1] * cp;
    var ct = Math.cos(this.tilt * DEG), st = Math.sin(this.tilt * DEG);
    var z = fwd * ct - d[2] * st;
    var y = fwd * st + d[2] * ct;
    if (z <= 1e-6) return null;
    var p = this.perspective();
    return { x: this.width() / 2 + x * p / z, y: this.height() / 2 + y * p / z };
  };

  Viewer.prototype.onFrame = function (listener) {
    this.frameListeners.push(listener);
  };

  // Asks for a frame: the browser's next one, or a timer where the page gets no frames (a
  // hidden page, a browser without a screen), so that the view keeps its pace.
  Viewer.prototype.changed = function () {
    if (this.frameRequested) return;
    this.frameRequested = true;
    var self = this;
    var fired = false;
    var frameId = 0;
    var timer = 0;
    var run = function () {
      if (fired) return;
      fired = true;
      global.cancelAnimationFrame(frameId);
      global.clearTimeout(timer);
      self.frame(now());
    };
    frameId = global.requestAnimationFrame(run);
    timer = global.setTimeout(run, 100);
  };

  Viewer.prototype.frame = function (t) {
    this.frameRequested = false;
    // Real time between frames, whatever their rate; a long pause (a hidden page) counts little.
    var dt = this.lastFrame ? Math.min(0.5, (t - this.lastFrame) / 1000) : 0;
    this.lastFrame = t;
    var moving = false;
    if (this.velocity) {
      this.setViewQuiet(this.pan + this.velocity.pan * dt, this.tilt + this.velocity.tilt * dt);
      var keep = Math.pow(1 - clamp(this.model.system.dampSpeed, 1, 99) / 100, dt * 10);
      this.velocity.pan *= keep;
      this.velocity.tilt *= keep;
      if (Math.abs(this.velocity.pan) + Math.abs(this.velocity.tilt) < 0.5) this.velocity = null;
      moving = true;
    } else if (this.autoOn && this.ready) {
      var before = this.pan;
      this.setViewQuiet(this.pan + this.autoSpeed * dt, this.tilt);
      // At a pan limit the rotation turns back.
      if (this.panLimited && dt > 0 && this.pan === before) this.autoSpeed = -this.autoSpeed;
      moving = this.autoSpeed !== 0;
    }
    this.render();
    if (moving) {
      this.changed();
    } else {
      this.lastFrame = 0;
    }
  };

  Viewer.prototype.setViewQuiet = function (pan, tilt) {
    var s = this.model.scene;
    this.pan = this.panLimited ? clamp(pan, s.minPan, s.maxPan)
                               : ((pan + 180) % 360 + 360) % 360 - 180;
    this.tilt = clamp(tilt, Math.max(-90, s.minTilt), Math.min(90, s.maxTilt));
  };

  Viewer.prototype.render = function () {
    var p = this.perspective();
    this.stage.style.perspective = p + "px";
    var camera = "translateZ(" + p + "px) rotateX(" + this.tilt + "deg) rotateY(" +
        (this.pan + CUBE_PAN) + "deg)";
    // The reach in face pixels: BACKING_REACH screen pixels where the face is nearest, at
    // least a third of that at the cube's corners.
    var reach = BACKING_REACH * (FACE_EDGE / 2) / p;
    for (var f = 0; f < 6; f++) {
      this.cameras[f].style.transform = camera;
      var side = FACE_NEIGHBOURS[f];
      var l = side[0] > f ? reach : 0, r = side[1] > f ? reach : 0;
      var t = side[2] > f ? reach : 0, b = side[3] > f ? reach : 0;
      this.backings[f].style.transform = "translate(" + (-l) + "px," + (-t) + "px) scale(" +
          (FACE_EDGE + l + r) / FACE_EDGE + "," + (FACE_EDGE + t + b) / FACE_EDGE + ")";
    }
    this.root.setAttribute("data-vq-view", this.pan.toFixed(3) + "," + this.tilt.toFixed(3) +
                           "," + this.horizontalFov().toFixed(3));
    if (this.ready) this.updateTiles();
    for (var i = 0; i < this.frameListeners.length; i++) this.frameListeners[i](this);
  };

  // User input stops the rotation; it comes back after playSceneTimer when that is set.
  Viewer.prototype.interacted = function () {
    this.autoOn = false;
    this.scheduleResume();
    this.changed();
  };

  Viewer.prototype.scheduleResume = function () {
    var self = this;
    if (this.resumeTimer) global.clearTimeout(this.resumeTimer);
    this.resumeTimer = null;
    if (this.resumeMs === null || this.autoSpeed === 0 || this.autoPausedByUser) return;
    this.resumeTimer = global.setTimeout(function () {
      self.resumeTimer = null;
      self.autoOn = true;
      self.changed();
    }, this.resumeMs);
  };

  Viewer.prototype.setAutoRotation = function (on) {
    this.autoPausedByUser = !on;
    this.autoOn = on && this.autoSpeed !== 0;
    if (!on && this.resumeTimer) global.clearTimeout(this.resumeTimer);
    this.changed();
  };

  Viewer.prototype.bindInput = function () {
    var self = this;
    var stage = this.stage;
    var drag = null;
    var sign = this.model.system.direction === "Backward" ? -1 : 1;
    stage.addEventListener("pointerdown", function (e) {
      if (e.button !== 0) return;
      self.interacted();
      self.velocity = null;
      drag = { x: e.clientX, y: e.clientY, pan: self.pan, tilt: self.tilt, t: now(),
               lastX: e.clientX, lastY: e.clientY, vPan: 0, vTilt: 0 };
      if (stage.setPointerCapture) stage.setPointerCapture(e.pointerId);
      e.preventDefault();
    });
    stage.addEventListener("pointermove", function (e) {
      if (!drag) return;
      // The picture follows the pointer ("Forward"), or moves against it ("Backward").
      var perPixel = 1 / self.perspective() / DEG;
      var t = now();
      var dt = Math.max(1, t - drag.t) / 1000;
      drag.vPan = -sign * (e.clientX - drag.lastX) * perPixel / dt;
      drag.vTilt = sign * (e.clientY - drag.lastY) * perPixel / dt;
      drag.t = t;
      drag.lastX = e.clientX;
      drag.lastY = e.clientY;
      self.setView(drag.pan - sign * (e.clientX - drag.x) * perPixel,
                   drag.tilt + sign * (e.clientY - drag.y) * perPixel, self.vfov);
      self.scheduleResume();
    });
    var end = function () {
      if (!drag) return;
      if (now() - drag.t < 100) self.velocity = { pan: drag.vPan, tilt: drag.vTilt };
      drag = null;
      self.scheduleResume();
      self.changed();
    };
    stage.addEventListener("pointerup", end);
    stage.addEventListener("pointercancel", end);
    stage.addEventListener("wheel", function (e) {
      if (!self.model.system.mouseWheel) return;
      e.preventDefault();
      self.interacted();
      var step = e.deltaMode === 1 ? e.deltaY * 33 : e.deltaY;
      self.zoomBy(Math.exp(clamp(step, -300, 300) * 0.001));
    }, { passive: false });
    global.addEventListener("keydown", function (e) {
      var k = e.key;
      var step = self.vfov / 20;
      var moves = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, step],
                    ArrowDown: [0, -step] };
      if (moves[k]) {
        self.interacted();
        self.setView(self.pan + moves[k][0], self.tilt + moves[k][1], self.vfov);
      } else if (k === "+" || k === "=") {
        self.interacted();
        self.zoomBy(1 / 1.1);
      } else if (k === "-") {
        self.interacted();
        self.zoomBy(1.1);
      } else {
        return;
      }
      e.preventDefault();
    });
  };

  // ---- tiles ----

  Viewer.prototype.layer = function (level) {
    if (this.layers[level]) return this.layers[level];
    var n = VQ.tilesPerSide(level);
    var layer = { level: level, n: n, faces: [], tiles: {}, pending: 0, loaded: 0, failed: 0 };
    for (var f = 0; f < 6; f++) {
      var div = element("div", "vq_level", null);
      setStyles(div, { position: "absolute", left: "0", top: "0", width: "100%",
                       height: "100%" });
      div.setAttribute("data-level", String(level));
      // Finer levels lie above coarser ones.
      var face = this.faces[f];
      var before = null;
      for (var c = face.firstChild; c; c = c.nextSibling) {
        if (Number(c.getAttribute("data-level")) > level) {
          before = c;
          break;
        }
      }
      face.insertBefore(div, before);
      layer.faces.push(div);
    }
    this.layers[level] = layer;
    return layer;
  };

  Viewer.prototype.addTile = function (layer, f, r, c, done) {
    var key = f + "_" + r + "_" + c;
    if (layer.tiles[key]) return false;
    var n = layer.n;
    var edge = FACE_EDGE / n;
    var img = document.createElement("img");
    img.className = "vq_tile";
    img.alt = "";
    img.draggable = false;
    // The coarser levels below show through any seam between two tiles.
    setStyles(img, { position: "absolute", left: (c * edge) + "px", top: (r * edge) + "px",
                     width: edge + "px", height: edge + "px", visibility: "hidden",
                     display: "block" });
    layer.tiles[key] = img;
    layer.pending++;
    var self = this;
    // (Waiting for img.decode() would tie the tile to the browser's frames, which a browser
    // without a screen hardly makes.)
    img.onload = function () {
      img.style.visibility = "visible";
      layer.pending--;
      layer.loaded++;
      if (done) done(true);
      self.tileSettled(layer);
    };
    img.onerror = function () {
      layer.pending--;
      layer.failed++;
      if (done) done(false);
      self.tileSettled(layer);
    };
    img.setAttribute("src", VQ.tileUrl(this.model.scene.name, layer.level, f, r, c));
    layer.faces[f].appendChild(img);
    return true;
  };

  // Loads the first level whole; the scene shows once it has come in.
  Viewer.prototype.start = function () {
    if (this.holding) return;
    var self = this;
    var layer = this.layer(1);
    var settled = 0;
    var loaded = 0;
    for (var f = 0; f < 6; f++) {
      this.addTile(layer, f, 0, 0, function (ok) {
        settled++;
        if (ok) loaded++;
        if (self.onProgress) self.onProgress(settled / 6);
        if (settled === 6) self.firstLevelDone(loaded);
      });
    }
  };

  Viewer.prototype.releaseTiles = function () {
    if (!this.holding) return;
    this.holding = false;
    this.start();
  };

  Viewer.prototype.firstLevelDone = function (loaded) {
    var self = this;
    if (loaded === 0) {
      if (this.onFailure) this.onFailure("The panorama's pictures could not be loaded.");
      this.root.setAttribute("data-vq-state", "failed");
      return;
    }
    this.ready = true;
    // The backings take the first level's pictures, which the browser holds by now.
    for (var f = 0; f < 6; f++) {
      var backing = this.backings[f];
      backing.onload = function () { this.style.visibility = "visible"; };
      backing.setAttribute("src", VQ.tileUrl(this.model.scene.name, 1, f, 0, 0));
    }
    this.render();
    if (this.onReady) this.onReady();
    this.root.setAttribute("data-vq-state", "ready");
    this.report("firstPaint");
    this.changed();
    afterPaint(function () {
      if (typeof self.hooks.ready === "function") self.hooks.ready(self);
    });
  };

  Viewer.prototype.report = function (what) {
    var ms = now();
    var name = what === "firstPaint" ? "data-vq-first-paint-ms" : "data-vq-finest-level-ms";
    this.root.setAttribute(name, ms.toFixed(1));
    VQ.timing = VQ.timing || {};
    VQ.timing[what] = ms;
    if (typeof this.hooks.timing === "function") this.hooks.timing(what, ms);
  };

  // The level that the face size on screen asks for, and the tiles of it in view.
  Viewer.prototype.updateTiles = function () {
    var dpr = global.devicePixelRatio || 1;
    var level = VQ.chooseLevel(2 * this.perspective() * dpr, this.model.scene.levels);
    if (level !== this.level) {
      this.level = level;
      this.root.setAttribute("data-vq-level", String(level));
    }
    for (var l = 2; l < this.layers.length; l++) {
      var shown = l <= level;
      var layer = this.layers[l];
      if (!layer) continue;
      for (var f = 0; f < 6; f++) layer.faces[f].style.display = shown ? "" : "none";
    }
    if (level < 2) {
      this.finestDone(this.layers[1]);
      return;
    }
    var target = this.layer(level);
    this.addVisibleTiles(target);
    this.finestDone(target);
  };

  Viewer.prototype.addVisibleTiles = function (layer) {
    var d = this.direction();
    var w = this.width(), h = this.height(), p = this.perspective();
    // Half the diagonal field of view, with a margin for the turn to come.
    var reach = Math.atan(Math.sqrt(w * w + h * h) / 2 / p) + 8 * DEG;
    var n = layer.n;
    if (!layer.centres) {
      layer.centres = [];
      for (var f = 0; f < 6; f++) {
        for (var r = 0; r < n; r++) {
          for (var c = 0; c < n; c++) {
            var a0 = 2 * c / n - 1, b0 = 2 * r / n - 1, a1 = a0 + 2 / n, b1 = b0 + 2 / n;
            var centre = unit(faceDirection(f, (a0 + a1) / 2, (b0 + b1) / 2));
            var radius = angleBetween(centre, unit(faceDirection(f, a0, b0)));
            layer.centres.push({ f: f, r: r, c: c, dir: centre, radius: radius });
          }
        }
      }
    }
    for (var i = 0; i < layer.centres.length; i++) {
      var t = layer.centres[i];
      if (angleBetween(d, t.dir) - t.radius < reach) this.addTile(layer, t.f, t.r, t.c, null);
    }
  };

  Viewer.prototype.tileSettled = function (layer) {
    if (this.ready && layer.level === this.level) this.finestDone(layer);
  };

  Viewer.prototype.finestDone = function (layer) {
    if (this.finestReported || !layer || layer.pending > 0 || !this.ready) return;
    if (layer.level !== this.level) return;
    this.finestReported = true;
    this.report("finestLevel");
  };

  VQ.Viewer = Viewer;

  // ---- the loading window, from the page's `so` ----

  function LoadingWindow(root, so) {
    var bar = VQ.bounds(so.lwBarBounds);
    this.box = element("div", "vq_loading", root);
    setStyles(this.box, { position: "absolute", left: "0", top: "0", width: "100%",
                          height: "100%", zIndex: "10",
                          backgroundColor: VQ.colour(so.lwBgColor, "rgb(0,0,0)") });
    if (so.lwImg) {
      var img = element("img", "vq_loading_image", this.box);
      img.alt = "";
      img.setAttribute("src", VQ.pathUrl(so.lwImg));
    } else {
      element("div", "vq_loading_spinner", this.box);
    }
    this.bar = bar.w > 0 && bar.h > 0 ? element("div", "vq_loading_bar", this.box) : null;
    if (this.bar) {
      setStyles(this.bar, { position: "absolute", width: bar.w + "px", height: bar.h + "px",
                            backgroundColor: VQ.colour(so.lwBarBgColor, "#fff") });
      this.fill = element("div", "vq_loading_fill", this.bar);
      setStyles(this.fill, { position: "absolute", left: "0", top: "0", height: "100%",
                             width: "0", backgroundColor: VQ.colour(so.lwBarColor, "#0f0") });
    }
    this.percent = null;
    if (String(so.lwShowLoadingPercent) === "true") {
      this.percent = element("div", "vq_loading_percent", this.box);
      this.percent.style.color = VQ.colour(so.lwTextColor, "#000");
    }
    this.message = element("div", "vq_loading_message", this.box);
    this.barBounds = bar;
    this.anchor = VQ.number(so.lwlocation, 4);
    this.layout();
    this.set(0);
  }

  LoadingWindow.prototype.layout = function () {
    if (!this.bar) return;
    var b = this.barBounds;
    var at = VQ.placeItem(this.anchor, this.box.clientWidth, this.box.clientHeight, b.w, b.h,
                          b.x, b.y);
    this.bar.style.left = at.x + "px";
    this.bar.style.top = at.y + "px";
    if (this.percent) {
      this.percent.style.left = at.x + "px";
      this.percent.style.top = (at.y + b.h + 4) + "px";
      this.percent.style.width = b.w + "px";
    }
  };

  LoadingWindow.prototype.set = function (fraction) {
    var pc = Math.round(clamp(fraction, 0, 1) * 100);
    if (this.fill) this.fill.style.width = pc + "%";
    if (this.percent) this.percent.textContent = pc + "%";
    this.box.setAttribute("data-percent", String(pc));
  };

  LoadingWindow.prototype.fail = function (message) {
    this.message.textContent = message;
  };

  LoadingWindow.prototype.close = function () {
    if (this.box.parentNode) this.box.parentNode.removeChild(this.box);
  };

  // ---- start-up ----

  function loadScript(src, done, failed) {
    var s = document.createElement("script");
    s.onload = done;
    s.onerror = failed;
    s.setAttribute("src", src);
    (document.head || document.documentElement).appendChild(s);
  }

  function scriptFolder() {
    var src = ownScript && ownScript.getAttribute("src");
    if (!src) return "javascript/";
    var slash = src.lastIndexOf("/");
    return slash < 0 ? "" : src.slice(0, slash + 1);
  }

  function showNotice() {
    var notice = document.getElementById("notice_content");
    if (notice) notice.style.display = "block";
  }

  VQ.start = function (so) {
    var hooks = global.VQViewerHooks || {};
    if (!VQ.supports3d(document.body.style, global.CSS)) {
      showNotice();
      return;
    }
    document.documentElement.className += " vq_page";
    var root = element("div", "vq_viewer", document.body);
    root.id = "vq_viewer";
    root.setAttribute("data-vq-state", "loading");
    setStyles(root, { position: "absolute", left: "0", top: "0", width: "100%",
                      height: "100%", overflow: "hidden" });
    var loading = new LoadingWindow(root, so);
    global.addEventListener("resize", function () { loading.layout(); });
    var fail = function (message) {
      root.setAttribute("data-vq-state", "failed");
      loading.fail(message);
    };
    loadScript(scriptFolder() + "vq_config_tables.js", function () {
      loadScript(VQ.pathUrl(so.iniFile), function () {
        var model;
        try {
          model = VQ.parseConfig(VQ.descrambleConfig(global.config));
        } catch (e) {
          fail("The tour's configuration could not be read.");
          return;
        }
        loading.set(0.1);
        var viewer = new Viewer(root, model, hooks);
        VQ.current = viewer;
        root.setAttribute("data-vq-level", "1");
        loading.layout();
        viewer.onProgress = function (fraction) { loading.set(0.1 + 0.9 * fraction); };
        viewer.onFailure = function (message) { loading.fail(message); };
        viewer.onReady = function () { loading.close(); };
        if (typeof VQ.buildInterface === "function") VQ.buildInterface(viewer);
        if (typeof hooks.configLoaded === "function") hooks.configLoaded(viewer);
        viewer.render();
        viewer.start();
      }, function () { fail("The tour's configuration could not be loaded."); });
    }, function () { fail("The viewer's constants could not be loaded."); });
  };

  function begin() {
    // Only a tour page declares `so`; a page that just uses the functions starts nothing.
    if (typeof global.so === "object" && global.so && global.so.iniFile) VQ.start(global.so);
  }

  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", begin);
  } else {
    global.setTimeout(begin, 0);
  }
})(window);
