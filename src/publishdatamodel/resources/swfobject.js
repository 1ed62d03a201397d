// Embeds a tour's Flash viewer in its page. SWFObject(swf, id, width, height, version,
// background) collects the viewer's parameters and variables; write(elementId) puts the
// viewer into the element when the browser has a Flash player and otherwise leaves the
// element's content (the page's notice) as it is.
(function (global) {
  "use strict";

  function hasFlashPlayer() {
    var nav = global.navigator;
    var type = nav && nav.mimeTypes && nav.mimeTypes["application/x-shockwave-flash"];
    return !!(type && type.enabledPlugin);
  }

  function SWFObject(swf, id, width, height, version, background) {
    this.swf = swf;
    this.id = id;
    this.width = width;
    this.height = height;
    this.version = version;
    this.background = background;
    this.params = [];
    this.variables = [];
  }

  SWFObject.prototype.addParam = function (name, value) {
    this.params.push([name, value]);
  };

  SWFObject.prototype.addVariable = function (name, value) {
    this.variables.push([name, value]);
  };

  SWFObject.prototype.getVariablePairs = function () {
    var pairs = [];
    for (var i = 0; i < this.variables.length; i++) {
      pairs.push(encodeURIComponent(this.variables[i][0]) + "=" +
                 encodeURIComponent(this.variables[i][1]));
    }
    return pairs.join("&");
  };

  SWFObject.prototype.write = function (elementId) {
    var element = global.document.getElementById(elementId);
    if (!element || !hasFlashPlayer()) {
      return false;
    }
    // Attributes set one by one: no value is ever read as markup.
    var embed = global.document.createElement("embed");
    embed.setAttribute("type", "application/x-shockwave-flash");
    embed.setAttribute("src", this.swf);
    embed.setAttribute("id", this.id);
    embed.setAttribute("name", this.id);
    embed.setAttribute("width", this.width);
    embed.setAttribute("height", this.height);
    embed.setAttribute("bgcolor", this.background);
    embed.setAttribute("flashvars", this.getVariablePairs());
    for (var i = 0; i < this.params.length; i++) {
      embed.setAttribute(this.params[i][0], this.params[i][1]);
    }
    while (element.firstChild) {
      element.removeChild(element.firstChild);
    }
    element.appendChild(embed);
    return true;
  };

  global.SWFObject = SWFObject;
})(window);
