// The interface over the HTML5 tour viewer (load.js): the tool bar, the control buttons at
// their anchors with their rest, under-the-mouse and pressed images, the help window, the map
// window with its marker, the context menu, the scene's hot spots, and what their actions do.
// Every text of the configuration is set as text or as an attribute value; of the links only
// http, https and mailto ones open.
(function (global) {
  "use strict";

  var document = global.document;
  var VQ = global.VQViewer = global.VQViewer || {};

  function element(tag, className, parent) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (parent) parent.appendChild(e);
    return e;
  }

  function image(path, className, parent) {
    var img = element("img", className, parent);
    img.alt = "";
    img.draggable = false;
    if (path) img.setAttribute("src", VQ.pathUrl(path));
    return img;
  }

  function place(e, anchor, W, H, w, h, dx, dy) {
    var at = VQ.placeItem(anchor, W, H, w, h, dx, dy);
    e.style.left = at.x + "px";
    e.style.top = at.y + "px";
  }

  function openLink(address) {
    var url = VQ.safeLink(address);
    if (!url) return false;
    if (/^mailto:/i.test(url)) {
      global.location.href = url;
    } else {
      global.open(url, "_blank", "noopener");
    }
    return true;
  }

  // The mail-to action as a mailto address: every part encoded, so nothing in the address
  // can add fields or end it.
  VQ.mailLink = function (action) {
    var query = [];
    if (action.subject) query.push("subject=" + encodeURIComponent(action.subject));
    if (action.body) query.push("body=" + encodeURIComponent(action.body));
    var address = String(action.address || "").replace(/^\s+|\s+$/g, "").split("@")
        .map(encodeURIComponent).join("@");
    return "mailto:" + address + (query.length ? "?" + query.join("&") : "");
  };

  function Interface(viewer) {
    this.viewer = viewer;
    this.model = viewer.model;
    this.ui = viewer.ui;
    this.buttons = [];      // on the viewer
    this.allButtons = [];   // also those inside pop-up containers
    this.popups = {};
    this.audio = null;
    this.soundButtons = [];
    var self = this;
    this.model.windows.forEach(function (w) { self.addWindow(w); });
    this.model.containers.forEach(function (c) { self.addContainer(c); });
    this.model.buttons.forEach(function (b) { self.buttons.push(self.addButton(b, self.ui)); });
    if (this.model.system.showToolBar) this.addToolbar();
    this.addContextMenu();
    this.addHotspots();
    this.startSound();
    // Hot spots follow every frame; the rest only a change of size.
    viewer.onFrame(function () { self.layout(); });
    this.layout();
  }

  Interface.prototype.layout = function () {
    var W = this.viewer.width(), H = this.viewer.height();
    if (this.hotspots) this.moveHotspots();
    if (W === this.laidOutW && H === this.laidOutH) return;
    this.laidOutW = W;
    this.laidOutH = H;
    this.buttons.forEach(function (b) { b.layout(W, H); });
    for (var name in this.popups) {
      if (Object.prototype.hasOwnProperty.call(this.popups, name)) this.popups[name].layout(W, H);
    }
  };

  // A button: its images follow rest, under the mouse and pressed; a toggle button shows its
  // select* images while it is on.
  Interface.prototype.addButton = function (b, parent) {
    var self = this;
    var box = element("div", "vq_button", parent);
    box.setAttribute("data-name", b.name);
    box.setAttribute("data-state", "normal");
    box.style.position = "absolute";
    box.style.width = b.bounds.w + "px";
    box.style.height = b.bounds.h + "px";
    box.style.pointerEvents = "auto";
    var img = image(b.normalImg, "vq_button_image", box);
    var hint = null;
    var hintTimer = null;
    var state = { over: false, down: false, on: false };
    var show = function () {
      var sel = state.on && b.type === "Toggle";
      var src = state.down ? (sel ? b.selectPressImg : b.pressImg)
                           : (state.over ? (sel ? b.selectOverImg : b.overImg)
                                         : (sel ? b.selectNormalImg : b.normalImg));
      if (src) img.setAttribute("src", VQ.pathUrl(src));
      box.setAttribute("data-state", (state.on ? "on-" : "") +
                       (state.down ? "pressed" : (state.over ? "over" : "normal")));
    };
    var hideHint = function () {
      if (hintTimer) global.clearTimeout(hintTimer);
      hintTimer = null;
      if (hint && hint.parentNode) hint.parentNode.removeChild(hint);
      hint = null;
    };
    box.addEventListener("mouseenter", function () {
      state.over = true;
      show();
      var src = state.on && b.type === "Toggle" ? b.selectHint : b.hint;
      if (!src) return;
      hintTimer = global.setTimeout(function () {
        hint = image(src, "vq_hint", box.parentNode);
        hint.style.position = "absolute";
        hint.style.left = box.style.left;
        // Below the button, or above it in the lower half.
        var top = parseFloat(box.style.top);
        var H = box.parentNode.clientHeight;
        if (top > H / 2) {
          hint.style.bottom = (H - top + 4) + "px";
        } else {
          hint.style.top = (top + b.bounds.h + 4) + "px";
        }
        hintTimer = global.setTimeout(hideHint, b.hintDisplayTime);
      }, b.hintTriggerTime);
    });
    box.addEventListener("mouseleave", function () {
      state.over = false;
      state.down = false;
      show();
      hideHint();
    });
    box.addEventListener("mousedown", function (e) {
      if (e.button !== 0) return;
      state.down = true;
      show();
      e.stopPropagation();
    });
    box.addEventListener("mouseup", function () {
      state.down = false;
      show();
    });
    var control = {
      name: b.name,
      box: box,
      layout: function (W, H) {
        place(box, b.location, W, H, b.bounds.w, b.bounds.h, b.bounds.x, b.bounds.y);
      },
      setOn: function (on) {
        state.on = !!on;
        show();
      },
      isOn: function () { return state.on; },
      press: function () {
        hideHint();
        if (b.type === "Toggle") {
          state.on = !state.on;
          show();
        }
        self.run(b.action, control);
      }
    };
    box.addEventListener("click", function (e) {
      e.stopPropagation();
      control.press();
    });
    var action = VQ.parseAction(b.action);
    if (action.kind === "sound") this.soundButtons.push(control);
    this.allButtons.push(control);
    return control;
  };

  // What an action text does.
  Interface.prototype.run = function (actionText, control) {
    var a = VQ.parseAction(actionText);
    switch (a.kind) {
      case "print":
        global.print();
        break;
      case "mail":
        openLink(VQ.mailLink(a));
        break;
      case "popup":
        this.showPopup(a.name, true);
        break;
      case "togglePopup":
        this.showPopup(a.name, !this.isShown(a.name));
        break;
      case "closePopup":
        this.showPopup(a.name, false);
        break;
      case "sound":
        this.setSound(control ? control.isOn() : !this.soundPlaying(), a.path);
        break;
      case "link":
        openLink(a.url);
        break;
      default:
        break;
    }
  };

  Interface.prototype.isShown = function (name) {
    var p = this.popups[name];
    return !!p && p.box.style.display !== "none";
  };

  Interface.prototype.showPopup = function (name, on) {
    var p = this.popups[name];
    if (!p) return;
    p.box.style.display = on ? "block" : "none";
    p.box.setAttribute("data-shown", on ? "true" : "false");
  };

  // The help window: its picture, with a title bar that closes it unless HideTitle is set.
  Interface.prototype.addWindow = function (w) {
    var self = this;
    var box = element("div", "vq_window", this.ui);
    box.setAttribute("data-name", w.name);
    box.style.position = "absolute";
    box.style.display = "none";
    box.style.pointerEvents = "auto";
    var titleHeight = 0;
    if (!w.hideTitle) {
      var bar = element("div", "vq_window_title", box);
      var close = element("button", "vq_window_close", bar);
      close.setAttribute("type", "button");
      close.setAttribute("title", "Close");
      close.addEventListener("click", function (e) {
        e.stopPropagation();
        self.showPopup(w.name, false);
      });
      titleHeight = 20;
    }
    var body = element("div", "vq_window_body", box);
    body.style.width = w.bounds.w + "px";
    body.style.height = w.bounds.h + "px";
    if (w.bgImg) image(w.bgImg, "vq_window_image", body);
    body.addEventListener("click", function () { self.showPopup(w.name, false); });
    this.popups[w.name] = {
      box: box,
      layout: function (W, H) {
        place(box, w.location, W, H, w.bounds.w, w.bounds.h + titleHeight, w.bounds.x,
              w.bounds.y);
      }
    };
  };

  // A pop-up container (the map window): its map, and the buttons inside it placed on it.
  Interface.prototype.addContainer = function (c) {
    var self = this;
    var box = element("div", "vq_popup", this.ui);
    box.setAttribute("data-name", c.name);
    box.style.position = "absolute";
    box.style.width = c.bounds.w + "px";
    box.style.height = c.bounds.h + "px";
    box.style.pointerEvents = "auto";
    box.style.display = c.isInitShow ? "block" : "none";
    box.style.backgroundColor = VQ.colour(String(c.bgColor).replace(/\s+/g, ""), "#fff");
    if (c.map) this.addMap(c.map, box);
    var inner = c.buttons.map(function (b) { return self.addButton(b, box); });
    inner.forEach(function (b) { b.layout(c.bounds.w, c.bounds.h); });
    this.popups[c.name] = {
      box: box,
      layout: function (W, H) {
        place(box, c.location, W, H, c.bounds.w, c.bounds.h, c.bounds.x, c.bounds.y);
      }
    };
  };

  // No map service is reached from the tour: the window shows a plain grid around the
  // configured centre, its co-ordinates, and the markers where they lie.
  Interface.prototype.addMap = function (m, parent) {
    var map = element("div", "vq_map", parent);
    map.style.position = "absolute";
    map.style.left = m.bounds.x + "px";
    map.style.top = m.bounds.y + "px";
    map.style.width = m.bounds.w + "px";
    map.style.height = m.bounds.h + "px";
    map.style.backgroundColor = VQ.colour(m.bgColor, "#fff");
    map.style.borderColor = VQ.colour(m.borderColor, "#888");
    map.setAttribute("data-map-type", m.initMapType === 0 ? "satellite" : "roadmap");
    var label = element("div", "vq_map_label", map);
    label.textContent = m.lat.toFixed(5) + ", " + m.lng.toFixed(5);
    // Pixels a degree at the zoom level, as a tiled world map of 256-pixel tiles has them.
    var perDegree = 256 * Math.pow(2, m.level) / 360;
    // The markers' pictures lie beside the map resources, in the folder of the map zip that a
    // Flash tour carries ("map/map_resource.zip"); an HTML5 tour has that folder unzipped.
    var zip = this.model.system.mapZipPath || "map/map_resource.zip";
    var base = zip.lastIndexOf("/") < 0 ? "" : zip.slice(0, zip.lastIndexOf("/") + 1);
    this.model.mapHotspots.forEach(function (h) {
      var w = h.bounds.w, ht = h.bounds.h;
      var x = m.bounds.w / 2 + (h.bounds.x - m.lng) * perDegree;
      var y = m.bounds.h / 2 - (h.bounds.y - m.lat) * perDegree;
      var marker = image(h.normalImg ? base + h.normalImg : "", "vq_map_marker", map);
      marker.setAttribute("data-name", h.name);
      marker.style.position = "absolute";
      marker.style.width = w + "px";
      marker.style.height = ht + "px";
      // The marker's point is the middle of its lower edge.
      marker.style.left = (x - w / 2) + "px";
      marker.style.top = (y - ht) + "px";
    });
  };

  // The tool bar: zoom in and out, auto-rotation, full screen.
  Interface.prototype.addToolbar = function () {
    var viewer = this.viewer;
    var bar = element("div", "vq_toolbar", this.ui);
    bar.style.pointerEvents = "auto";
    var add = function (kind, title, act) {
      var b = element("button", "vq_tool vq_tool_" + kind, bar);
      b.setAttribute("type", "button");
      b.setAttribute("title", title);
      b.setAttribute("data-tool", kind);
      b.addEventListener("click", function (e) {
        e.stopPropagation();
        act(b);
      });
      b.addEventListener("pointerdown", function (e) { e.stopPropagation(); });
      return b;
    };
    add("zoom_in", "Zoom in", function () { viewer.interacted(); viewer.zoomBy(1 / 1.25); });
    add("zoom_out", "Zoom out", function () { viewer.interacted(); viewer.zoomBy(1.25); });
    var rotate = add("rotate", "Auto rotation", function (b) {
      var on = !viewer.autoOn;
      viewer.setAutoRotation(on);
      b.setAttribute("data-on", on ? "true" : "false");
    });
    rotate.setAttribute("data-on", viewer.autoOn ? "true" : "false");
    add("fullscreen", "Full screen", function () {
      var d = document;
      if (d.fullscreenElement) {
        d.exitFullscreen();
      } else if (d.documentElement.requestFullscreen) {
        d.documentElement.requestFullscreen();
      }
    });
  };

  // The context menu with the configured items (the tour's web link).
  Interface.prototype.addContextMenu = function () {
    var self = this;
    var items = this.model.system.contextMenu;
    var menu = element("div", "vq_menu", this.ui);
    menu.style.display = "none";
    menu.style.position = "absolute";
    menu.style.pointerEvents = "auto";
    items.forEach(function (item) {
      var e = element("div", "vq_menu_item", menu);
      e.textContent = item.name;
      e.addEventListener("click", function (ev) {
        ev.stopPropagation();
        menu.style.display = "none";
        self.run(item.action, null);
      });
    });
    this.menu = menu;
    this.viewer.root.addEventListener("contextmenu", function (e) {
      if (!items.length) return;
      e.preventDefault();
      self.openMenu(e.clientX, e.clientY);
    });
    document.addEventListener("click", function () { menu.style.display = "none"; });
  };

  Interface.prototype.openMenu = function (x, y) {
    var r = this.viewer.root.getBoundingClientRect();
    this.menu.style.left = (x - r.left) + "px";
    this.menu.style.top = (y - r.top) + "px";
    this.menu.style.display = "block";
  };

  // Hot spots of the scene, at bounds "pan,tilt,w,h" (degrees, pixels).
  Interface.prototype.addHotspots = function () {
    var self = this;
    this.hotspots = this.model.scene.hotspots.map(function (h) {
      var img = image(h.normalImg, "vq_hotspot", self.viewer.hotspotLayer);
      img.setAttribute("data-name", h.name);
      img.style.position = "absolute";
      img.style.width = h.bounds.w + "px";
      img.style.height = h.bounds.h + "px";
      img.addEventListener("mouseenter", function () {
        if (h.overImg) img.setAttribute("src", VQ.pathUrl(h.overImg));
      });
      img.addEventListener("mouseleave", function () {
        if (h.normalImg) img.setAttribute("src", VQ.pathUrl(h.normalImg));
      });
      img.addEventListener("mousedown", function (e) {
        e.stopPropagation();
        if (h.pressImg) img.setAttribute("src", VQ.pathUrl(h.pressImg));
      });
      img.addEventListener("click", function (e) {
        e.stopPropagation();
        self.run(h.action, null);
      });
      return { spot: h, img: img };
    });
  };

  Interface.prototype.moveHotspots = function () {
    var viewer = this.viewer;
    this.hotspots.forEach(function (s) {
      var at = s.spot.isInitShow ? viewer.project(s.spot.bounds.x, s.spot.bounds.y) : null;
      if (!at) {
        s.img.style.display = "none";
        return;
      }
      s.img.style.display = "block";
      s.img.style.left = (at.x - s.spot.bounds.w / 2) + "px";
      s.img.style.top = (at.y - s.spot.bounds.h / 2) + "px";
    });
  };

  // The background sound: it starts when the browser lets a page play sound by itself, else
  // with the sound button.
  Interface.prototype.startSound = function () {
    var path = this.model.system.bgSound;
    if (!path) return;
    this.audio = new Audio();
    this.audio.loop = this.model.system.soundLoop;
    this.audio.setAttribute("src", VQ.pathUrl(path));
    this.setSound(true, path);
  };

  Interface.prototype.soundPlaying = function () {
    return !!this.audio && !this.audio.paused;
  };

  Interface.prototype.setSound = function (on, path) {
    var self = this;
    if (!this.audio && path && path !== "sounds/") {
      this.audio = new Audio();
      this.audio.loop = this.model.system.soundLoop;
      this.audio.setAttribute("src", VQ.pathUrl(path));
    }
    var mark = function (playing) {
      self.soundButtons.forEach(function (b) { b.setOn(playing); });
    };
    if (!this.audio) {
      mark(on);
      return;
    }
    if (!on) {
      this.audio.pause();
      mark(false);
      return;
    }
    mark(true);
    var played = this.audio.play();
    if (played && typeof played.catch === "function") {
      played.catch(function () { mark(false); });
    }
  };

  // Presses the button named, as a click does; false when there is none.
  Interface.prototype.press = function (name) {
    for (var i = 0; i < this.allButtons.length; i++) {
      if (this.allButtons[i].name === name) {
        this.allButtons[i].press();
        return true;
      }
    }
    return false;
  };

  VQ.buildInterface = function (viewer) {
    viewer.controls = new Interface(viewer);
    return viewer.controls;
  };
})(window);
