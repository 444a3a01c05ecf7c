#!/usr/bin/env python3
"""Times calls on one kept-alive connection: chamar.py URL TOKEN N PROC [PROC...]
prints, per procedure, the median and the best ms per call and the answer's size
(a PROC starting with "/" is a path of its own, such as /saude)."""
import http.client
import statistics
import sys
import time
import urllib.parse

url, token, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
alvo = urllib.parse.urlparse(url)
con = http.client.HTTPConnection(alvo.hostname, alvo.port)
for proc in sys.argv[4:]:
    tempos, tamanho = [], 0
    for _ in range(n):
        t = time.perf_counter()
        con.request("GET", proc if proc.startswith("/") else "/trpc/" + proc, headers={"authorization": "Bearer " + token})
        r = con.getresponse()
        corpo = r.read()
        tempos.append((time.perf_counter() - t) * 1000)
        if r.status != 200:
            sys.exit(f"{proc}: HTTP {r.status}: {corpo[:200]!r}")
        tamanho = len(corpo)
    print(f"{proc} {statistics.median(tempos):.2f} {min(tempos):.2f} {tamanho}")
