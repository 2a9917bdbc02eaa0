#!/usr/bin/python3
"""rotamint-cli remind against real receivers on loopback, started and ended here: a webhook
receiver (http.server, and the same behind TLS with a certificate openssl makes for the test) and
a mail server (aiosmtpd). What arrives is parsed back with json and email.

usage: remind_test.py CLI DATA_DIR
"""
import email
import email.policy
import http.server
import json
import logging
import os
import shlex
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

CLI = DATA = None
SECRET = "T0KEN-b9f2c1d7e3a4"  # the webhook's secret part; must never show anywhere


class Receiver:
    """A webhook receiver on 127.0.0.1: answers each POST with the next scripted status (the
    last one repeats), after `delay` seconds; records method, path, content type and body."""

    def __init__(self, statuses=(200,), delay=0.0, tls=None):
        self.statuses, self.delay, self.requests = list(statuses), delay, []
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                outer.requests.append((self.command, self.path, self.headers.get("Content-Type"), body))
                time.sleep(outer.delay)
                status = outer.statuses.pop(0) if len(outer.statuses) > 1 else outer.statuses[0]
                self.send_response(status)
                self.send_header("Content-Length", "2")
                self.end_headers()
                self.wfile.write(b"ok")

            def log_message(self, *args):
                pass

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True

            def handle_error(self, request, client_address):
                pass  # a client that gave up (a timeout, a refused certificate) is what some tests do

        self.server = Server(("127.0.0.1", 0), Handler)
        if tls:
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.load_cert_chain(*tls)
            self.server.socket = ctx.wrap_socket(self.server.socket, server_side=True)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.port = self.server.server_address[1]

    def posts(self):
        return [r for r in self.requests if r[0] == "POST"]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class MailBox:
    """aiosmtpd on 127.0.0.1; keeps every message it accepts. With tls=(cert, key) it offers
    STARTTLS and then asks for a login, which must be `login`."""

    def __init__(self, tls=None, login=None):
        self.messages, self.logins = [], []
        outer = self

        class Handler:
            async def handle_DATA(self, server, session, envelope):
                outer.messages.append((envelope.mail_from, list(envelope.rcpt_tos), envelope.original_content,
                                       session.ssl is not None))
                return "250 OK"

        def authenticator(server, session, envelope, mechanism, auth_data):
            outer.logins.append((auth_data.login, auth_data.password, session.ssl is not None))
            return AuthResult(success=(auth_data.login, auth_data.password) == login)

        extra = {}
        if tls:
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.load_cert_chain(*tls)
            extra = dict(tls_context=ctx, require_starttls=True, authenticator=authenticator, auth_required=True,
                         auth_require_tls=True)
        self.controller = Controller(Handler(), hostname="127.0.0.1", port=free_port(), **extra)
        self.controller.start()
        self.port = self.controller.port

    def parsed(self):
        return [email.message_from_bytes(m[2], policy=email.policy.default) for m in self.messages]

    def close(self):
        self.controller.stop()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class RemindTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.data = os.path.join(self.work, "TobanData")
        shutil.copytree(DATA, self.data)
        self.state = os.path.join(self.work, "state.json")
        self.outputs = []
        self.parts = []

    def tearDown(self):
        for p in reversed(self.parts):
            p.close()
        # The secret never shows: not on any output, not in the state file.
        seen = "".join(self.outputs)
        if os.path.exists(self.state):
            with open(self.state, encoding="utf-8") as f:
                seen += f.read()
        self.assertNotIn(SECRET, seen)
        self.assertNotIn("pa55-w0rd", seen)
        shutil.rmtree(self.work)

    def start(self, part):
        self.parts.append(part)
        return part

    def hook(self, url):
        path = os.path.join(self.work, "webhook")
        with open(path, "w") as f:
            f.write(url + "\n")
        return path

    def run_cli(self, *args, timeout=60):
        r = subprocess.run([CLI, "--data", self.data, "remind", *args], capture_output=True, text=True, timeout=timeout,
                           stdin=subprocess.DEVNULL)
        self.outputs += [r.stdout, r.stderr]
        if os.environ.get("REMIND_TEST_VERBOSE"):
            print("\n$ remind", *args, "\n" + r.stdout + r.stderr, file=sys.stderr)
        return r

    def on_duty_field(self, date, duty, position):
        """The view's own text of a place, so the test follows the core's wording of substitutes."""
        out = subprocess.run([CLI, "--data", self.data, "on-duty", date], capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            f = line.split("\t")
            if f[1] == duty:
                return f[3 + position]
        raise AssertionError(duty)

    def state_entries(self):
        with open(self.state, encoding="utf-8") as f:
            return json.load(f)["sent"]

    # ---- webhooks ---------------------------------------------------------------------------

    def test_webhook_post_then_once_per_day(self):
        rx = self.start(Receiver())
        url = f"http://127.0.0.1:{rx.port}/hook/{SECRET}"
        r = self.run_cli("--date", "2026-04-15", "--webhook-file", self.hook(url), "--state", self.state)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, f"sent: chat webhook at 127.0.0.1\n")
        method, path, ctype, body = rx.posts()[0]
        self.assertEqual((method, path, ctype), ("POST", f"/hook/{SECRET}", "application/json"))
        text = json.loads(body)["text"]
        self.assertTrue(text.startswith("2026/04/15（水）の当番\n"), text)
        self.assertIn(self.on_duty_field("2026-04-15", "トイレ", 0), text)
        # The timer fires again: nothing goes twice.
        r = self.run_cli("--date", "2026-04-15", "--webhook-file", self.hook(url), "--state", self.state)
        self.assertEqual((r.returncode, r.stdout), (0, "already sent: chat webhook at 127.0.0.1\n"), r.stderr)
        self.assertEqual(len(rx.posts()), 1)
        self.assertEqual([e["day"] for e in self.state_entries()], ["2026-04-15"])

    def test_two_runs_at_once_send_once(self):
        # A timer fires again while the first run still waits on a slow receiver.
        rx = self.start(Receiver(delay=1.0))
        hook = self.hook(f"http://127.0.0.1:{rx.port}/hook/{SECRET}")
        args = [CLI, "--data", self.data, "remind", "--date", "2026-04-15", "--webhook-file", hook, "--state", self.state]
        runs = [subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, stdin=subprocess.DEVNULL)
                for _ in range(2)]
        results = [(p.wait(timeout=60), *p.communicate()) for p in runs]
        for code, out, err in results:
            self.outputs += [out, err]
            self.assertEqual(code, 0, err)
        self.assertEqual(sorted(out for _, out, _ in results),
                         ["already sent: chat webhook at 127.0.0.1\n", "sent: chat webhook at 127.0.0.1\n"])
        self.assertEqual(len(rx.posts()), 1)
        self.assertEqual(len(self.state_entries()), 1)

    def test_each_format_and_its_content_type(self):
        rx = self.start(Receiver())
        hook = self.hook(f"http://127.0.0.1:{rx.port}/{SECRET}")
        for fmt, ctype in [("slack", "application/json"), ("googlechat", "application/json; charset=UTF-8"),
                           ("teams", "application/json"), ("text", "text/plain; charset=UTF-8")]:
            r = self.run_cli("--date", "2026-04-29", "--format", fmt, "--webhook-file", hook)
            self.assertEqual(r.returncode, 0, r.stderr)
            _, _, got, body = rx.posts()[-1]
            self.assertEqual(got, ctype, fmt)
            if fmt == "teams":
                card = json.loads(body)["attachments"][0]["content"]
                self.assertEqual(card["body"][0]["text"], "2026/04/29（水・休日）の当番")
            elif fmt == "text":
                self.assertTrue(body.decode("utf-8").startswith("2026/04/29（水・休日）の当番\n"))
            else:
                self.assertIn("【日直】", json.loads(body)["text"])

    def test_500_then_200_is_retried_once_and_recorded_once(self):
        rx = self.start(Receiver(statuses=[500, 200]))
        r = self.run_cli("--date", "2026-04-15", "--webhook-file", self.hook(f"http://127.0.0.1:{rx.port}/{SECRET}"),
                         "--state", self.state, "--retry-delay", "0.2")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(len(rx.posts()), 2)
        self.assertEqual(len(self.state_entries()), 1)

    def test_a_failed_run_then_a_good_one_sends_once(self):
        rx = self.start(Receiver(statuses=[503, 503, 200]))
        hook = self.hook(f"http://127.0.0.1:{rx.port}/{SECRET}")
        r = self.run_cli("--date", "2026-04-15", "--webhook-file", hook, "--state", self.state, "--retries", "2",
                         "--retry-delay", "0.1")
        self.assertEqual(r.returncode, 1)
        self.assertIn("chat webhook at 127.0.0.1 failed after 2 tries: HTTP 503", r.stderr)
        self.assertFalse(os.path.exists(self.state) and self.state_entries())
        for expected in ["sent:", "already sent:"]:
            r = self.run_cli("--date", "2026-04-15", "--webhook-file", hook, "--state", self.state)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertTrue(r.stdout.startswith(expected), r.stdout)
        self.assertEqual([p[0] for p in rx.posts()], ["POST"] * 3)

    def test_a_rejected_request_is_not_retried(self):
        rx = self.start(Receiver(statuses=[404]))
        r = self.run_cli("--date", "2026-04-15", "--webhook-file", self.hook(f"http://127.0.0.1:{rx.port}/{SECRET}"),
                         "--retry-delay", "0")
        self.assertEqual(r.returncode, 1)
        self.assertEqual(len(rx.posts()), 1)
        self.assertIn("HTTP 404", r.stderr)

    def test_down_and_slow_receivers_fail_in_bounded_time(self):
        port = free_port()  # nothing listens there
        started = time.monotonic()
        r = self.run_cli("--date", "2026-04-15", "--webhook-file", self.hook(f"http://127.0.0.1:{port}/{SECRET}"),
                         "--state", self.state, "--retries", "3", "--retry-delay", "0.1")
        self.assertEqual(r.returncode, 1)
        self.assertIn("chat webhook at 127.0.0.1 failed after 3 tries", r.stderr)
        self.assertFalse(os.path.exists(self.state))
        slow = self.start(Receiver(delay=3))
        r = self.run_cli("--date", "2026-04-15", "--webhook-file", self.hook(f"http://127.0.0.1:{slow.port}/{SECRET}"),
                         "--timeout", "0.5", "--retries", "2", "--retry-delay", "0")
        self.assertEqual(r.returncode, 1)
        self.assertIn("failed after 2 tries", r.stderr)
        self.assertLess(time.monotonic() - started, 20)

    def certificate(self):
        """A self-signed certificate for 127.0.0.1, made for this test."""
        cert, key = os.path.join(self.work, "cert.pem"), os.path.join(self.work, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"],
                       check=True, capture_output=True)
        return cert, key

    def test_tls_receiver_is_refused_unless_its_ca_is_given(self):
        cert, key = self.certificate()
        rx = self.start(Receiver(tls=(cert, key)))
        hook = self.hook(f"https://127.0.0.1:{rx.port}/{SECRET}")
        r = self.run_cli("--date", "2026-04-15", "--webhook-file", hook, "--retry-delay", "0")
        self.assertEqual(r.returncode, 1)
        self.assertIn("chat webhook at 127.0.0.1 failed after 1 try", r.stderr)  # a bad certificate is not retried
        self.assertEqual(rx.posts(), [])
        r = self.run_cli("--date", "2026-04-15", "--webhook-file", hook, "--ca-file", cert)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(len(rx.posts()), 1)

    def test_plain_http_leaves_the_machine_never(self):
        r = self.run_cli("--date", "2026-04-15", "--webhook-file", self.hook(f"http://hooks.example.com/{SECRET}"))
        self.assertEqual(r.returncode, 2)
        self.assertIn("hooks.example.com is plain http", r.stderr)

    def test_dry_run_and_a_day_without_duties(self):
        rx = self.start(Receiver())
        hook = self.hook(f"http://127.0.0.1:{rx.port}/{SECRET}")
        r = self.run_cli("--date", "2026-04-15", "--webhook-file", hook, "--format", "text", "--state", self.state, "--dry-run")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(r.stdout.startswith("--- chat webhook at 127.0.0.1 ---\nContent-Type: text/plain; charset=UTF-8\n\n"
                                            "2026/04/15（水）の当番\n"), r.stdout)
        self.assertTrue(r.stdout.endswith("dry run: nothing sent\n"))
        r = self.run_cli("--date", "2025-12-31", "--webhook-file", hook, "--state", self.state)
        self.assertEqual((r.returncode, r.stdout), (0, "nothing on duty on 2025/12/31（水・休日）: nothing sent\n"))
        self.assertEqual(rx.posts(), [])
        self.assertFalse(os.path.exists(self.state))
        r = self.run_cli("--date", "2025-12-31", "--webhook-file", hook, "--always")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("当番はありません。", json.loads(rx.posts()[0][3])["text"])

    def test_the_service_units_command_runs_as_written(self):
        """The deployed ExecStart, with this machine's paths put in: its options must be the
        command's, and its secret comes from systemd's credentials folder (%d)."""
        unit = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "board", "deploy", "rotamint-remind.service")
        with open(unit, encoding="utf-8") as f:
            text = f.read().replace("\\\n", " ")
        line = next(l for l in text.splitlines() if l.startswith("ExecStart="))[len("ExecStart="):]
        rx = self.start(Receiver())
        creds = os.path.join(self.work, "credentials")
        os.mkdir(creds)
        with open(os.path.join(creds, "webhook"), "w") as f:
            f.write(f"http://127.0.0.1:{rx.port}/{SECRET}\n")
        argv = [a.replace("%d", creds) for a in shlex.split(line)]
        argv = [{"/usr/local/bin/rotamint-cli": CLI, "/srv/rotamint/TobanData": self.data,
                 "/var/lib/rotamint-remind/state.json": self.state}.get(a, a) for a in argv]
        r = subprocess.run(argv, capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL)
        self.outputs += [r.stdout, r.stderr]
        self.assertEqual(r.returncode, 0, r.stderr)
        # Today's real date decides whether anything is on duty in the fixture's calendar.
        self.assertEqual(len(rx.posts()), 1 if r.stdout.startswith("sent:") else 0, r.stdout)

        timer = os.path.join(os.path.dirname(unit), "rotamint-remind.timer")
        with open(timer, encoding="utf-8") as f:
            self.assertIn("OnCalendar=Mon..Fri *-*-* 17:00:00\n", f.read())

    # ---- mail -------------------------------------------------------------------------------

    def test_mail_to_a_list_and_to_each_member(self):
        box = self.start(MailBox())
        csv = os.path.join(self.work, "members.csv")
        with open(csv, "w", encoding="utf-8") as f:
            f.write("名前,メール\n田中　美咲,tanaka@example.jp\n鈴木 花子,suzuki@example.jp\n佐藤 太郎,sato@example.jp\n")
        args = ["--date", "2026-04-15", "--mail-url", f"smtp://127.0.0.1:{box.port}", "--mail-from", "toban@example.jp",
                "--mail-to", "all@example.jp", "--members-mail", csv, "--state", self.state]
        r = self.run_cli(*args)
        self.assertEqual(r.returncode, 0, r.stderr)
        # 佐藤 is away that day: no mail of his own. Members on duty without an address are named.
        self.assertEqual(sorted(m[1][0] for m in box.messages), ["all@example.jp", "suzuki@example.jp", "tanaka@example.jp"])
        self.assertIn("加藤 あかり のアドレスがありません", r.stderr)
        by_to = {str(m["To"]): m for m in box.parsed()}
        team = by_to["all@example.jp"]
        self.assertEqual(team["Subject"], "当番のお知らせ 2026/04/15（水）")
        self.assertEqual(team.get_content_type(), "text/plain")
        self.assertEqual(team.get_content_charset(), "utf-8")
        self.assertTrue(team["Message-ID"] and team["Date"])
        self.assertIn("・トイレ: A班 — " + self.on_duty_field("2026-04-15", "トイレ", 0), team.get_content())
        tanaka = by_to["tanaka@example.jp"]
        self.assertEqual(tanaka["Subject"], "あなたの当番 2026/04/15（水）")
        body = tanaka.get_content()
        self.assertIn("田中 美咲 さん", body)
        self.assertIn("【掃除当番】トイレ（A班）: " + self.on_duty_field("2026-04-15", "トイレ", 0), body)
        self.assertIn("【掃除当番】階段（B班）", body)
        self.assertEqual(len({m["Message-ID"] for m in box.parsed()}), 3)
        # Again: every mail was recorded, none goes twice.
        r = self.run_cli(*args)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(len(box.messages), 3)
        self.assertEqual(r.stdout.count("already sent: mail to"), 3)

    def test_a_mail_server_that_is_down_is_tried_for_the_first_mail_only(self):
        r = self.run_cli("--date", "2026-04-15", "--mail-url", f"smtp://127.0.0.1:{free_port()}", "--mail-from",
                         "toban@example.jp", "--mail-to", "a@example.jp", "b@example.jp", "--state", self.state,
                         "--retries", "2", "--retry-delay", "0.1")
        self.assertEqual(r.returncode, 1)
        self.assertIn("mail to a@example.jp via 127.0.0.1 failed after 2 tries", r.stderr)
        self.assertIn("mail to b@example.jp via 127.0.0.1 not tried", r.stderr)
        self.assertFalse(os.path.exists(self.state))

    def test_a_password_is_never_sent_without_tls(self):
        box = self.start(MailBox())  # offers no STARTTLS
        cred = os.path.join(self.work, "cred")
        with open(cred, "w") as f:
            f.write("toban\npa55-w0rd\n")
        r = self.run_cli("--date", "2026-04-15", "--mail-url", f"smtp://127.0.0.1:{box.port}", "--mail-from",
                         "toban@example.jp", "--mail-to", "all@example.jp", "--mail-credentials", cred, "--retry-delay", "0")
        self.assertEqual(r.returncode, 1)
        self.assertIn("mail to all@example.jp via 127.0.0.1 failed", r.stderr)
        self.assertEqual(box.messages, [])

    def test_starttls_and_a_login_from_the_credentials_file(self):
        cert, key = self.certificate()
        box = self.start(MailBox(tls=(cert, key), login=(b"toban", b"pa55-w0rd")))
        cred = os.path.join(self.work, "cred")
        with open(cred, "w") as f:
            f.write("toban\npa55-w0rd\n")
        args = ["--date", "2026-04-15", "--mail-url", f"smtp://127.0.0.1:{box.port}", "--mail-from", "toban@example.jp",
                "--mail-to", "all@example.jp", "--mail-credentials", cred, "--retry-delay", "0"]
        r = self.run_cli(*args)
        self.assertEqual(r.returncode, 1)  # its certificate is no one's until the CA is given
        self.assertEqual(box.logins, [])
        r = self.run_cli(*args, "--ca-file", cert)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(box.logins, [(b"toban", b"pa55-w0rd", True)])
        self.assertEqual([(m[1], m[3]) for m in box.messages], [(["all@example.jp"], True)])

    def test_secrets_stay_off_the_command_line(self):
        r = self.run_cli("--date", "2026-04-15", "--mail-url", "smtp://u:pw@127.0.0.1:25", "--mail-from", "a@example.jp",
                         "--mail-to", "b@example.jp")
        self.assertEqual(r.returncode, 2)
        self.assertIn("--mail-credentials", r.stderr)
        r = self.run_cli("--date", "2026-04-15", "--mail-url", "smtp://127.0.0.1:25", "--mail-from", "a@example.jp",
                         "--mail-to", "b@example.jp\r\nBcc: c@example.jp")
        self.assertEqual(r.returncode, 2)


if __name__ == "__main__":
    CLI, DATA = sys.argv[1], sys.argv[2]
    # aiosmtpd logs the handshakes that a test makes fail on purpose.
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    unittest.main(argv=sys.argv[:1], verbosity=2)
