// Shared helpers of the gateway's pages: requests to the web methods and
// reading their XML replies. Values go into XML through the DOM, never pasted.
"use strict";

const Velmora = {
  // "<Method><User Name=... .../></Method>" with the given attributes.
  userRequest(method, attributes) {
    const doc = document.implementation.createDocument(null, method, null);
    const user = doc.createElement("User");
    for (const [name, value] of Object.entries(attributes)) user.setAttribute(name, value);
    doc.documentElement.appendChild(user);
    return new XMLSerializer().serializeToString(doc);
  },

  // Posts to "/goform/<method>"; the status and the reply as an XML document (or null).
  async post(method, body) {
    const response = await fetch("/goform/" + method, {
      method: "POST",
      headers: { "Content-Type": "text/xml; charset=utf-8" },
      body: body,
      credentials: "same-origin",
    });
    const text = await response.text();
    let doc = null;
    if (text) {
      doc = new DOMParser().parseFromString(text, "application/xml");
      if (doc.getElementsByTagName("parsererror").length > 0) doc = null;
    }
    return { status: response.status, document: doc, text: text };
  },

  childText(element, name) {
    const child = element.getElementsByTagName(name)[0];
    return child ? child.textContent : "";
  },

  // The Execute attribute of a changing method's reply: true when it was done.
  executed(reply) {
    if (!reply.document) return false;
    const result = reply.document.querySelector("[Execute]");
    return result !== null && result.getAttribute("Execute") === "1";
  },
};
