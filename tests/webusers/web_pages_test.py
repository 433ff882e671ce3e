"""The gateway's pages in headless Chromium: log in through the form, list the
users, add one and upload a file, against the real VelmoraRunTime on a free
port; pages of other sites (another port, another address) that post to it
change nothing. Screenshots go to the artefact folder for people; the checks
are on the DOM and on the host actions the runtime records instead of taking.

usage: web_pages_test.py <VelmoraRunTime> <empty Users.dat> <artefact folder>
"""
import os
import functools
import http.server
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as EC
from selenium.webdriver.support.ui import WebDriverWait

PROGRAM, USERS_DAT, ARTEFACTS = sys.argv[1:4]
ADMIN_PASSWORD = "pages-admin-pw"
WAIT = 60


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
                    "--window-size=1200,1400", "--user-data-dir=" + os.path.join(self.folder, "chromium")):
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
        return [row.get_attribute("data-user")
                for row in self.browser.find_elements(By.CSS_SELECTOR, "#user-table tbody tr")]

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
        row = self.browser.find_element(By.CSS_SELECTOR, '#user-table tr[data-user="operator"]')
        self.assertEqual(row.find_elements(By.TAG_NAME, "td")[1].text, "User")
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


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
