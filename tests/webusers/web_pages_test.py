"""The gateway's pages in headless Chromium: log in through the form, list the
users, add one and upload a file, against the real VelmoraRunTime on a free
port. Screenshots go to the artefact folder for people; the checks are on the DOM.

usage: web_pages_test.py <VelmoraRunTime> <empty Users.dat> <artefact folder>
"""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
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
              % (free_port(), database, self.files))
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


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
