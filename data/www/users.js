// The user page: lists the users, lets an administrator add, change and
// delete them, and uploads files. The server checks every right itself.
"use strict";

const ADMINISTRATOR = "Administrator";

function show(id, text, ok) {
  const element = document.getElementById(id);
  element.textContent = text;
  element.classList.toggle("ok", ok === true);
}

function toLogin() {
  window.location.assign("login.html");
}

function userRow(user) {
  const row = document.createElement("tr");
  row.dataset.user = user.name;
  for (const text of [user.name, user.purview, (user.date + " " + user.time).trim()]) {
    const cell = document.createElement("td");
    cell.textContent = text;
    row.appendChild(cell);
  }
  const actions = document.createElement("td");
  actions.className = "admin-only";
  const change = document.createElement("button");
  change.type = "button";
  change.className = "change";
  change.textContent = "Change";
  change.addEventListener("click", () => {
    document.getElementById("change-name").value = user.name;
    document.getElementById("change-purview").value = user.purview === ADMINISTRATOR ? ADMINISTRATOR : "User";
    document.getElementById("change-password").focus();
  });
  const remove = document.createElement("button");
  remove.type = "button";
  remove.className = "delete";
  remove.textContent = "Delete";
  remove.addEventListener("click", () => deleteUser(user.name));
  actions.append(change, remove);
  row.appendChild(actions);
  return row;
}

async function loadUsers() {
  const reply = await Velmora.post("GetUserList", "");
  if (reply.status !== 200 || !reply.document) {
    toLogin();
    return;
  }
  const body = document.querySelector("#user-table tbody");
  body.replaceChildren();
  for (const row of reply.document.getElementsByTagName("USERID")) {
    body.appendChild(userRow({
      name: Velmora.childText(row, "USERNAME"),
      purview: Velmora.childText(row, "PURVIEW"),
      date: Velmora.childText(row, "LOGINDATE"),
      time: Velmora.childText(row, "LOGINTIME"),
    }));
  }
}

async function change(method, attributes, messageId, doneText) {
  try {
    const reply = await Velmora.post(method, Velmora.userRequest(method, attributes));
    if (Velmora.executed(reply)) {
      show(messageId, doneText, true);
      await loadUsers();
      return true;
    }
    show(messageId, "Not done: only an administrator changes users, names are unique, and one administrator must remain.");
  } catch (error) {
    show(messageId, "The gateway does not answer.");
  }
  return false;
}

async function deleteUser(name) {
  if (!window.confirm("Delete the user " + name + "?")) return;
  await change("DeleteUser", { Name: name }, "list-message", "Deleted " + name + ".");
}

// The add and change forms: "<prefix>-name", "-password" and "-purview" fields.
function onUserForm(prefix, method, doneVerb) {
  document.getElementById(prefix + "-form").addEventListener("submit", async (event) => {
    event.preventDefault();
    const name = document.getElementById(prefix + "-name").value;
    const done = await change(method, {
      Name: name,
      Password: document.getElementById(prefix + "-password").value,
      Purview: document.getElementById(prefix + "-purview").value,
    }, prefix + "-message", doneVerb + " " + name + ".");
    if (done) event.target.reset();
  });
}

onUserForm("add", "AddUser", "Added");
onUserForm("change", "UpdateUser", "Changed");

document.getElementById("upload-form").addEventListener("submit", async (event) => {
  event.preventDefault();
  const input = document.getElementById("upload-file");
  if (input.files.length === 0) return;
  const form = new FormData();
  form.append("file", input.files[0], input.files[0].name);
  show("upload-message", "Uploading ...");
  try {
    const response = await fetch("/goform/upload", { method: "POST", body: form, credentials: "same-origin" });
    const text = (await response.text()).trim();
    show("upload-message", response.ok ? text : "Refused: " + text, response.ok);
  } catch (error) {
    show("upload-message", "The gateway does not answer.");
  }
});

const who = sessionStorage.getItem("velmoraUser");
if (who) {
  document.getElementById("who").textContent = "Logged in as " + who;
}
document.body.classList.toggle("is-admin", sessionStorage.getItem("velmoraPurview") === ADMINISTRATOR);
loadUsers().catch(toLogin);
