// The login form: GetUser with the name and password; a good login sets the
// session cookie and opens the user page.
"use strict";

document.getElementById("login-form").addEventListener("submit", async (event) => {
  event.preventDefault();
  const message = document.getElementById("message");
  message.textContent = "";
  const name = document.getElementById("name").value;
  const password = document.getElementById("password").value;
  try {
    const reply = await Velmora.post("GetUser", Velmora.userRequest("GetUser", { Name: name, Password: password }));
    // Too many logins at once: the password was never checked.
    if (reply.status === 503) {
      message.textContent = "The gateway is busy; try again in a moment.";
      return;
    }
    const result = reply.document && reply.document.getElementsByTagName("GetUserResult")[0];
    if (!result) {
      message.textContent = "Login failed: the user name or the password is wrong.";
      return;
    }
    sessionStorage.setItem("velmoraUser", Velmora.childText(result, "UserName"));
    sessionStorage.setItem("velmoraPurview", Velmora.childText(result, "Purview"));
    window.location.assign("users.html");
  } catch (error) {
    message.textContent = "The gateway does not answer.";
  }
});
