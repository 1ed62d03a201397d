// The script side of the viewer's function tests: runs the viewer's functions on the cases the
// C++ test wrote into VQ_CASES and prints one "key=value" line per result into
// <pre id="results">, for the C++ test to compare with what it expects. Texts come back as
// the hex of their UTF-16 code units, so nothing is lost on the way.
(function () {
  "use strict";
  var V = window.VQViewer;
  var lines = [];

  function put(key, value) {
    lines.push(key + "=" + String(value));
  }

  function hex(text) {
    var units = [];
    for (var i = 0; i < text.length; i++) {
      units.push(("000" + text.charCodeAt(i).toString(16)).slice(-4));
    }
    return units.join(" ");
  }

  // Every value of the model under its path ("buttons.0.name").
  function flatten(prefix, value) {
    if (value !== null && typeof value === "object") {
      for (var k in value) {
        if (Object.prototype.hasOwnProperty.call(value, k)) flatten(prefix + "." + k, value[k]);
      }
    } else {
      put(prefix, value);
    }
  }

  function action(text) {
    var a = V.parseAction(text);
    var arg = a.name || a.path || a.url || a.address || "";
    return a.kind + (arg ? ":" + arg : "");
  }

  try {
    VQ_CASES.texts.forEach(function (t, i) { put("text." + i, hex(V.descrambleConfig(t))); });

    var model = V.parseConfig(V.descrambleConfig(VQ_CASES.tour));
    flatten("model", model);
    model.buttons.concat(model.containers[0] ? model.containers[0].buttons : [])
        .forEach(function (b) { put("run." + b.name, action(b.action)); });
    model.system.contextMenu.forEach(function (m, i) { put("run.menu." + i, action(m.action)); });
    var mail = V.parseAction(model.buttons.filter(function (b) {
      return b.name === "EmailBtn";
    })[0].action);
    put("mailLink", V.mailLink({ address: mail.address, subject: "a b&c", body: "" }));

    VQ_CASES.fovs.forEach(function (c, i) {
      put("vfov." + i, V.verticalFov(c[0], c[1], c[2]).toFixed(6));
      put("hfov." + i, V.horizontalFov(c[3], c[1], c[2]).toFixed(6));
    });
    VQ_CASES.placements.forEach(function (c, i) {
      var at = V.placeItem(c[0], c[1], c[2], c[3], c[4], c[5], c[6]);
      put("place." + i, at.x + "," + at.y);
    });
    VQ_CASES.levels.forEach(function (c, i) { put("level." + i, V.chooseLevel(c[0], c[1])); });
    VQ_CASES.links.forEach(function (c, i) { put("link." + i, V.safeLink(c) ? "opens" : "refused"); });
    VQ_CASES.actions.forEach(function (c, i) { put("action." + i, action(c)); });
    put("tile", V.tileUrl(VQ_CASES.sceneName, 7, 5, 15, 3));
    put("supports3d.none", V.supports3d({}, undefined));
    put("supports3d.page", V.supports3d(document.body.style, window.CSS));
    put("done", "true");
  } catch (e) {
    put("error", e && e.message ? e.message : e);
  }
  document.getElementById("results").textContent = lines.join("\n");
})();
