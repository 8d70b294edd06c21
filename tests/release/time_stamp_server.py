#!/usr/bin/env python3
"""A throwaway RFC 3161 time-stamp server on 127.0.0.1 for the signing tests:
answers each POSTed query with openssl's reply, signed by the certificate
tsacert.pem and key tsakey.pem in FOLDER (which also holds tsa.cnf and its
serial file). Prints the port it listens on, then serves until ended.
Usage: time_stamp_server.py FOLDER
"""
import http.server
import os
import subprocess
import sys

folder = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = os.path.join(folder, "query.tsq")
        reply = os.path.join(folder, "reply.tsr")
        with open(query, "wb") as out:
            out.write(self.rfile.read(int(self.headers["Content-Length"])))
        made = subprocess.run(["openssl", "ts", "-reply", "-config", "tsa.cnf", "-queryfile", query,
                               "-signer", "tsacert.pem", "-inkey", "tsakey.pem", "-out", reply],
                              cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if made.returncode != 0:
            self.send_error(500)
            return
        with open(reply, "rb") as answer:
            body = answer.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *arguments):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
