#!/usr/bin/env python3
"""Slow clients for DURACAO seconds: lento.py URL N DURACAO. N connections each
send a request line and then one header every 2 s, never finishing; a
connection the service closes is opened again. Prints how many were opened."""
import asyncio
import sys
import urllib.parse

url, n, duracao = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
alvo = urllib.parse.urlparse(url)
abertas = 0


async def cliente(fim):
    global abertas
    loop = asyncio.get_running_loop()
    while loop.time() < fim:
        try:
            _, w = await asyncio.open_connection(alvo.hostname, alvo.port)
            abertas += 1
            w.write(f"GET /trpc/auth.me HTTP/1.1\r\nHost: {alvo.netloc}\r\n".encode())
            while loop.time() < fim:
                await asyncio.sleep(2)
                w.write(b"X-Lento: 1\r\n")
                await w.drain()
            w.close()
        except (ConnectionError, OSError):
            await asyncio.sleep(0.2)


async def principal():
    fim = asyncio.get_running_loop().time() + duracao
    await asyncio.gather(*(cliente(fim) for _ in range(n)))


asyncio.run(principal())
print(abertas)
