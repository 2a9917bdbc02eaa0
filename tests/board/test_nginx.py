"""nginx as the reverse proxy in front of the board: answers through it, 304 through it, its cache
revalidated with the board's validators, and the token in neither access log."""
import http.client
import os
import socket
import stat
import subprocess
import sys
import time

import boardlib as b

NGINX = "/usr/sbin/nginx"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def get(port, path, headers=None):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        c.request("GET", path, headers=headers or {})
        r = c.getresponse()
        return r.status, {k.lower(): v for k, v in r.getheaders()}, r.read()
    finally:
        c.close()


def main():
    b.setup(sys.argv)
    tmp = b.temp_dir()
    data = b.copy_examples(tmp)
    token_file = os.path.join(tmp, "token")
    subprocess.run([b.BOARD, "--new-token", token_file], check=True, capture_output=True)
    b.check(stat.S_IMODE(os.stat(token_file).st_mode) == 0o600, "the token file is the owner's alone")
    token = open(token_file).read().strip()
    b.check(len(token) == 32 and all(c in "0123456789abcdef" for c in token), token)
    again = subprocess.run([b.BOARD, "--new-token", token_file], capture_output=True)
    b.check(again.returncode == 1 and open(token_file).read().strip() == token, "an old token is not replaced")

    board = b.Board(data, "--token-file", token_file, wait_ready=False)
    board.token = token
    board.wait_for(lambda: board.get("/t/%s/api/status" % token)[0] == 200)

    prefix = os.path.join(tmp, "nginx")
    os.makedirs(os.path.join(prefix, "logs"))
    port = free_port()
    user = "user root;" if os.geteuid() == 0 else ""
    config = os.path.join(prefix, "nginx.conf")
    with open(config, "w") as f:
        f.write("""
%(user)s
worker_processes 1;
daemon off;
pid %(p)s/nginx.pid;
error_log %(p)s/logs/error.log;
events { worker_connections 64; }
http {
    client_body_temp_path %(p)s/body;
    proxy_temp_path %(p)s/proxy;
    fastcgi_temp_path %(p)s/fastcgi;
    uwsgi_temp_path %(p)s/uwsgi;
    scgi_temp_path %(p)s/scgi;
    proxy_cache_path %(p)s/cache levels=1:2 keys_zone=rotamint_board:1m;
    map $request_uri $rotamint_board_uri {
        ~^/t/[^/?]*(?<rest>.*)$ /t/TOKEN$rest;
        default $request_uri;
    }
    log_format rotamint_board '$remote_addr - [$time_local] "$request_method $rotamint_board_uri" $status '
                              '$body_bytes_sent $request_time cache=$upstream_cache_status';
    access_log %(p)s/logs/access.log rotamint_board;
    server {
        listen 127.0.0.1:%(port)d;
        location / {
            limit_except GET { deny all; }
            proxy_pass http://127.0.0.1:%(board)d;
            proxy_http_version 1.1;
            proxy_set_header Connection "";
            proxy_cache rotamint_board;
            proxy_cache_revalidate on;
            add_header X-Cache $upstream_cache_status;
        }
    }
}
""" % {"user": user, "p": prefix, "port": port, "board": board.port})
    nginx = subprocess.Popen([NGINX, "-p", prefix, "-c", config], stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        for _ in range(200):
            try:
                if get(port, "/t/%s/api/status" % token)[0] == 200:
                    break
            except OSError:
                time.sleep(0.05)
        path = "/t/%s/feeds/members/1.ics" % token
        direct = board.get(path)
        code, headers, body = get(port, path)
        b.check(code == 200 and body == direct[2], "the feed through nginx: %d" % code)
        b.check(headers["etag"] == direct[1]["etag"], "the board's tag through nginx")
        code, _, body = get(port, path, {"If-None-Match": headers["etag"]})
        b.check(code == 304 and body == b"", "a 304 through nginx: %d" % code)
        # Once nginx's copy is stale it asks the board with the validators, and the board says 304.
        time.sleep(6)
        code, headers, body = get(port, path)
        b.check(code == 200 and body == direct[2] and headers.get("x-cache") == "REVALIDATED",
                "nginx revalidated its copy: %d %s" % (code, headers.get("x-cache")))
        b.check(get(port, "/t/%s/feeds/members/1.ics" % ("0" * 32))[0] == 404, "a wrong token through nginx")
        b.check(get(port, "/feeds/members/1.ics")[0] == 404, "no token through nginx")
    finally:
        nginx.terminate()
        nginx.wait(10)
        b.check(board.stop() == 0, "SIGTERM ends the board")
    access = open(os.path.join(prefix, "logs", "access.log")).read()
    b.check("/t/TOKEN/feeds/members/1.ics" in access, access)
    b.check(token not in access, "the token is not in nginx's log")
    log = board.stderr()
    b.check(" 304 " in log and "/feeds/members/1.ics" in log, log)
    b.check(token not in log, "the token is not in the board's log")
    print("ok")


main()
