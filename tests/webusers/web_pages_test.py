"""The gateway's pages in headless Chromium: log in through the form, list the
users, add one and upload a file, against the real VelmoraRunTime on a free
port; pages of other sites (another port, another address) that post to it or
load its methods as images, scripts and frames, and a page under a name rebound
to it (mapped by the browser's resolver, served through a proxy in front of
the runtime), change nothing and read nothing. Screenshots go to the artefact
folder for people; the checks are on the DOM and on the host actions the
runtime records instead of taking.

usage: web_pages_test.py <VelmoraRunTime> <empty Users.dat> <artefact folder>
"""
import os
import functools
import http.client
import http.server
import json
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as EC
from selenium.webdriver.support.ui import WebDriverWait

PROGRAM, USERS_DAT, ARTEFACTS = sys.argv[1:4]
ADMIN_PASSWORD = "pages-admin-pw"
WAIT = 60
# A name the browser resolves to this host, as a rebound name would be.
REBOUND_NAME = "rebound.example"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


class QuietPageHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class ReboundProxyHandler(http.server.BaseHTTPRequestHandler):
    """Serves the attacker's page itself and hands every other request to the
    runtime as it came, Host header included: what the runtime sees once the
    page's name has been rebound to it."""
    page = b""
    runtime_port = 0

    def log_message(self, *args):
        pass

    def forward(self):
        if self.path == "/attack.html":
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(self.page)))
            self.end_headers()
            self.wfile.write(self.page)
            return
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        upstream = http.client.HTTPConnection("127.0.0.1", self.runtime_port, timeout=WAIT)
        upstream.putrequest(self.command, self.path, skip_host=True, skip_accept_encoding=True)
        for name, value in self.headers.items():
            if name.lower() not in ("connection", "keep-alive"):
                upstream.putheader(name, value)
        upstream.endheaders(body)
        reply = upstream.getresponse()
        data = reply.read()
        self.send_response(reply.status)
        for name, value in reply.getheaders():
            if name.lower() not in ("connection", "transfer-encoding", "content-length"):
                self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
        upstream.close()

    do_GET = forward
    do_POST = forward


class GatewayPages(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="velmora-pages-")
        self.files = os.path.join(self.folder, "files")
        database = os.path.join(self.folder, "db")
        for sub in ("Plugin", "Protocol"):
            os.makedirs(os.path.join(self.files, sub))
        os.makedirs(database)
        shutil.copyfile(USERS_DAT, os.path.join(database, "Users.dat"))
        project = os.path.join(self.folder, "project.zvp")
        write(project, '<?xml version="1.0" encoding="UTF-8"?>\r\n<KVZ Version="1" Port="%d" EnablePort="0" '
              'WhichPort="2"><Vars/><JSs/></KVZ>' % free_port())
        config = os.path.join(self.folder, "config")
        write(os.path.join(config, "Velmora-Tessaly", "Velmora.ini"), "[Recent File List]\nFile1=%s\n" % project)
        write(os.path.join(config, "VelmoraRunTime", "VelmoraRunTime.ini"),
              "[WebServer]\nPort=%d\nBindAddress=127.0.0.1\n[Database]\nFolder=%s\n[Upload]\nFolder=%s\n"
              "[Host]\nRecorder=%s\n" % (free_port(), database, self.files, self.host_actions_path()))
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["XDG_CONFIG_HOME"] = config
        env["VELMORA_ADMIN_PASSWORD"] = ADMIN_PASSWORD
        self.log_path = os.path.join(self.folder, "runtime.log")
        self.log = open(self.log_path, "wb")
        self.runtime = subprocess.Popen([PROGRAM, "--admin-password"], env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.base = "http://127.0.0.1:%d" % self.wait_for_web_port()

        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for arg in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                    "--disable-component-update", "--disable-sync", "--no-first-run",
                    "--window-size=1200,1400", "--user-data-dir=" + os.path.join(self.folder, "chromium"),
                    "--host-resolver-rules=MAP %s 127.0.0.1" % REBOUND_NAME):
            options.add_argument(arg)
        self.browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.wait = WebDriverWait(self.browser, WAIT)
        os.makedirs(ARTEFACTS, exist_ok=True)

    def tearDown(self):
        self.browser.quit()
        if self.runtime.poll() is None:
            self.runtime.terminate()
            self.runtime.wait(timeout=20)
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def host_actions_path(self):
        return os.path.join(self.folder, "host-actions.txt")

    def host_actions(self):
        if not os.path.exists(self.host_actions_path()):
            return []
        with open(self.host_actions_path(), encoding="utf-8") as actions:
            return actions.read().splitlines()

    def serve_page(self, address, html):
        """Serves the page as /attack.html from a server of its own on the address; its base URL."""
        folder = tempfile.mkdtemp(dir=self.folder)
        write(os.path.join(folder, "attack.html"), html)
        server = http.server.ThreadingHTTPServer((address, 0), functools.partial(QuietPageHandler, directory=folder))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return "http://%s:%d" % (address, server.server_address[1])

    def serve_rebound_page(self, html):
        """Serves the page as /attack.html under the rebound name, in front of the runtime; its URL."""
        handler = type("Handler", (ReboundProxyHandler,), {
            "page": html.encode("utf-8"), "runtime_port": int(self.base.rsplit(":", 1)[1])})
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return "http://%s:%d/attack.html" % (REBOUND_NAME, server.server_address[1])

    def output(self):
        with open(self.log_path, "rb") as log:
            return log.read().decode("utf-8", "replace")

    def wait_for_web_port(self):
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            found = re.search(r"Web server listening on port (\d+)", self.output())
            if found:
                return int(found.group(1))
            self.assertIsNone(self.runtime.poll(), self.output())
            time.sleep(0.05)
        self.fail("the runtime did not start: " + self.output())

    def shot(self, name):
        self.browser.save_screenshot(os.path.join(ARTEFACTS, name + ".png"))

    def log_in(self, name, password):
        self.browser.find_element(By.ID, "name").clear()
        self.browser.find_element(By.ID, "name").send_keys(name)
        self.browser.find_element(By.ID, "password").clear()
        self.browser.find_element(By.ID, "password").send_keys(password)
        self.browser.find_element(By.ID, "login-button").click()

    def user_names(self):
        # Read in one script: the page rebuilds the table while it refreshes.
        return self.browser.execute_script(
            "return Array.from(document.querySelectorAll('#user-table tbody tr'), r => r.dataset.user);")

    def test_log_in_list_add_and_upload(self):
        # The user page sends a browser without a session to the login page.
        self.browser.get(self.base + "/users.html")
        self.wait.until(EC.url_contains("/login.html"))
        self.shot("01-login")

        self.log_in("admin", "wrong")
        self.wait.until(EC.text_to_be_present_in_element((By.ID, "message"), "Login failed"))
        self.assertTrue(self.browser.current_url.endswith("/login.html"))
        session_cookies = [c for c in self.browser.get_cookies() if c["name"] == "VelmoraSession"]
        self.assertEqual(session_cookies, [])

        self.log_in("admin", ADMIN_PASSWORD)
        self.wait.until(EC.url_contains("/users.html"))
        self.wait.until(lambda b: "admin" in self.user_names())
        cookie = self.browser.get_cookie("VelmoraSession")
        self.assertTrue(cookie["httpOnly"])
        self.assertEqual(cookie.get("sameSite"), "Strict")
        self.assertNotIn("admin", cookie["value"])
        self.assertEqual(self.browser.execute_script("return document.cookie"), "")
        self.assertEqual(self.browser.find_element(By.ID, "who").text, "Logged in as admin")
        self.shot("02-users")

        self.browser.find_element(By.ID, "add-name").send_keys("operator")
        self.browser.find_element(By.ID, "add-password").send_keys("operator-pw")
        self.browser.find_element(By.ID, "add-button").click()
        self.wait.until(EC.text_to_be_present_in_element((By.ID, "add-message"), "Added operator."))
        self.wait.until(lambda b: "operator" in self.user_names())
        role = self.browser.execute_script(
            "return document.querySelector('#user-table tr[data-user=\"operator\"] td:nth-child(2)').innerText;")
        self.assertEqual(role, "User")
        self.shot("03-user-added")

        protocol = os.path.join(self.folder, "modbus-map.xml")
        write(protocol, "<Protocol Name=\"map\"/>\n")
        self.browser.find_element(By.ID, "upload-file").send_keys(protocol)
        self.browser.find_element(By.ID, "upload-button").click()
        self.wait.until(EC.text_to_be_present_in_element((By.ID, "upload-message"), "Stored modbus-map.xml"))
        self.shot("04-uploaded")
        with open(os.path.join(self.files, "Protocol", "modbus-map.xml"), encoding="utf-8") as stored:
            self.assertEqual(stored.read(), "<Protocol Name=\"map\"/>\n")
        self.assertEqual(self.runtime.wait(timeout=WAIT), 0, "a stored upload ends the runtime")
        self.assertNotIn("Sanitizer", self.output())

    def test_a_busy_gateway_is_shown_as_busy(self):
        # The runtime's answer when too many logins run at once, given to the
        # page's GetUser by the browser itself, since a real one depends on the
        # machine's speed.
        self.browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": BUSY_LOGINS})
        self.browser.get(self.base + "/login.html")
        self.log_in("admin", ADMIN_PASSWORD)
        self.wait.until(EC.text_to_be_present_in_element((By.ID, "message"), "busy"))
        self.shot("08-login-busy")
        message = self.browser.find_element(By.ID, "message").text
        self.assertEqual(message, "The gateway is busy; try again in a moment.")
        self.assertTrue(self.browser.current_url.endswith("/login.html"))

    def test_pages_of_other_sites_change_nothing(self):
        self.browser.get(self.base + "/login.html")
        self.log_in("admin", ADMIN_PASSWORD)
        self.wait.until(EC.url_contains("/users.html"))
        self.wait.until(lambda b: "admin" in self.user_names())

        # The admin's browser opens pages of another port of this host and of
        # another address: each adds an administrator with the admin's cookie,
        # reboots and sets the clock, by no-cors fetch and by a text/plain form.
        for address in ("127.0.0.1", "127.0.0.2"):
            intruder = "intruder" + address[-1]
            self.browser.get(self.serve_page(address, ATTACK_PAGE % {"target": self.base, "intruder": intruder})
                             + "/attack.html")
            self.wait.until(lambda b: b.title == "sent")
            self.shot("05-attack-from-" + address)
        time.sleep(0.5)
        self.assertEqual(self.host_actions(), [])

        # The runtime's own page still can, with the Origin it sends.
        self.browser.get(self.base + "/users.html")
        self.wait.until(lambda b: "admin" in self.user_names())
        self.assertEqual([name for name in self.user_names() if "intruder" in name], [])
        self.browser.find_element(By.ID, "add-name").send_keys("operator")
        self.browser.find_element(By.ID, "add-password").send_keys("operator-pw")
        self.browser.find_element(By.ID, "add-button").click()
        self.wait.until(lambda b: "operator" in self.user_names())
        sent = self.browser.execute_async_script(OWN_PAGE_CHANGES)
        self.assertEqual(sent, [200, 200])
        self.wait.until(lambda b: len(self.host_actions()) == 2)
        self.assertEqual(sorted(self.host_actions()), ["Reboot", "SetLocalTime 2024-03-01 10:00:00"])
        self.assertNotIn("Sanitizer", self.output())

    def test_loads_of_other_pages_and_a_rebound_page_neither_stop_nor_read(self):
        self.browser.get(self.base + "/login.html")
        self.log_in("admin", ADMIN_PASSWORD)
        self.wait.until(EC.url_contains("/users.html"))
        self.wait.until(lambda b: "admin" in self.user_names())

        # Images, a style sheet, a script and a frame of another site's page
        # name the methods that stop the runtime, reboot and set the clock.
        for address in ("127.0.0.1", "127.0.0.2"):
            self.browser.get(self.serve_page(address, loading_page(self.base)) + "/attack.html")
            self.wait.until(lambda b: b.title == "loaded")
            self.shot("06-loads-from-" + address)

        # A page under a rebound name reads and changes with same-origin requests.
        self.browser.get(self.serve_rebound_page(REBOUND_PAGE))
        self.wait.until(lambda b: b.title == "done")
        self.shot("07-rebound-page")
        results = json.loads(self.browser.find_element(By.ID, "results").text)
        self.assertEqual(len(results), len(REBOUND_REQUESTS))
        for result in results:
            self.assertIn(result["status"], (403, 405), result)
            self.assertFalse(result["read"], result)

        time.sleep(1)
        self.assertIsNone(self.runtime.poll(), "the runtime kept running")
        self.assertNotIn("Web server stopped", self.output())
        self.assertEqual(self.host_actions(), [])
        # The runtime's own page still lists the users and reads the runtime's settings.
        self.browser.get(self.base + "/users.html")
        self.wait.until(lambda b: "admin" in self.user_names())
        own = self.browser.execute_async_script(OWN_PAGE_READS)
        self.assertEqual(own["status"], 200)
        self.assertIn("GetNetWorkParameterResult", own["text"])
        self.assertNotIn("Sanitizer", self.output())


# What GetUser answers when its password check found no turn.
BUSY_LOGINS = """const ownFetch = window.fetch;
window.fetch = (url, options) => String(url).endsWith("/goform/GetUser")
  ? Promise.resolve(new Response("Too many logins at once; try again",
      {status: 503, headers: {"Content-Type": "text/plain", "Retry-After": "1"}}))
  : ownFetch(url, options);
"""

SOAP12 = ('<?xml version="1.0" encoding="UTF-8"?><soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope">'
          '<soap:Body>%s</soap:Body></soap:Envelope>')
REBOOT = SOAP12 % '<SetCommand nActionID="1"/>'
CLOCK = SOAP12 % '<SetSystemTime UpdateInterval="0" DateTime="2024-03-01T10:00:00Z"/>'

# A page of another site. The form posts its one field as "name=value": the
# name and value below make that a well-formed AddUser request.
ATTACK_PAGE = """<!DOCTYPE html><html><head><title>attack</title></head><body>
<iframe name="sink"></iframe>
<form id="form" method="POST" enctype="text/plain" action="%%(target)s/goform/AddUser" target="sink">
<input type="hidden" name='<AddUser><User Name="form-%%(intruder)s" Password="intruder-pw" Purview="Administrator" x="'
 value='"/></AddUser>'></form>
<script>
const sends = [
  ["/goform/AddUser", '<AddUser><User Name="%%(intruder)s" Password="intruder-pw" Purview="Administrator"/></AddUser>'],
  ["/soap/SetCommand", '%(reboot)s'],
  ["/soap/SetSystemTime", '%(clock)s'],
].map(([path, body]) => fetch("%%(target)s" + path,
    {method: "POST", mode: "no-cors", credentials: "include", body: body}).catch(() => null));
document.getElementById("form").submit();
Promise.all(sends).then(() => new Promise((done) => setTimeout(done, 300))).then(() => {
  document.title = "sent";
});
</script></body></html>
""" % {"reboot": REBOOT, "clock": CLOCK}

# Run on the runtime's own page: its SOAP clock and reboot calls, statuses answered.
OWN_PAGE_CHANGES = """const done = arguments[arguments.length - 1];
Promise.all([["/soap/SetCommand", '%s'], ["/soap/SetSystemTime", '%s']].map(([path, body]) =>
  fetch(path, {method: "POST", body: body}).then((r) => r.status))).then(done);
""" % (REBOOT, CLOCK)

SERIAL = SOAP12 % '<SetSerialPortParameter><SerialPort><Items Name="COM1" Mode="1"/></SerialPort></SetSerialPortParameter>'

def loading_page(target):
    """A page of another site that loads the gateway's methods as an image
    without a referrer, a style sheet, a script and a frame: GETs with the
    request text in the query."""
    query = {name: urllib.parse.quote(text, safe="") for name, text in
             (("serial", SERIAL), ("reboot", REBOOT), ("clock", CLOCK))}
    return """<!DOCTYPE html><html><head><title>loading</title>
<link rel="stylesheet" href="%(target)s/goform/SetSerialPortParameter">
</head><body>
<img src="%(target)s/soap/SetSerialPortParameter" referrerpolicy="no-referrer">
<img src="%(target)s/soap/SetSerialPortParameter?%(serial)s">
<img src="%(target)s/goform/GetConfig" referrerpolicy="no-referrer">
<script src="%(target)s/soap/SetCommand?%(reboot)s"></script>
<iframe src="%(target)s/goform/SetSystemTime?%(clock)s"></iframe>
<script>window.addEventListener("load", () => { document.title = "loaded"; });</script>
</body></html>
""" % dict(query, target=target)


# What a page under a rebound name asks of the runtime behind it, its own origin.
REBOUND_REQUESTS = [
    ["GET", "/goform/GetConfig", ""],
    ["GET", "/soap/GetConfigFile", ""],
    ["GET", "/goform/GetNetWorkParameter", ""],
    ["POST", "/soap/GetConfig", ""],
    ["GET", "/soap/SetSerialPortParameter", ""],
    ["POST", "/soap/SetSerialPortParameter", SERIAL],
    ["POST", "/soap/SetCommand", REBOOT],
]

REBOUND_PAGE = """<!DOCTYPE html><html><head><title>rebound</title></head><body><pre id="results"></pre>
<script>
const requests = %s;
Promise.all(requests.map(([method, path, body]) =>
  fetch(path, method === "GET" ? {referrerPolicy: "no-referrer"} : {method: method, body: body})
    .then((r) => r.text().then((text) => ({path: path, status: r.status,
                                           read: text.includes("KVZ") || text.includes("Response")})))
    .catch(() => ({path: path, status: 0, read: false})))).then((results) => {
  document.getElementById("results").textContent = JSON.stringify(results);
  document.title = "done";
});
</script></body></html>
""" % json.dumps(REBOUND_REQUESTS)

# Run on the runtime's own page: a reading administration method.
OWN_PAGE_READS = """const done = arguments[arguments.length - 1];
fetch("/soap/GetNetWorkParameter", {method: "POST", body: ""})
  .then((r) => r.text().then((text) => done({status: r.status, text: text})));
"""


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
