#!/usr/bin/env python3
"""Fills a service database with N farms' worth of rows for one organisation:
N fields (each with one zone set of about 60 KB) and N analyses (each with a
report of about 20 KB), written straight into SQLite while the service is
stopped. Usage: dados.py BANCO ORG_ID N"""
import json
import random
import sqlite3
import sys
import uuid

banco, org, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
random.seed(n)
agora = "2026-03-01T12:00:00.000Z"


def zonas():
    # Five zones, each a ring of about 12 KB of coordinates.
    feats = []
    for z in range(5):
        anel = [[-47.9 + random.random() / 100, -15.7 + random.random() / 100] for _ in range(300)]
        anel.append(anel[0])
        feats.append({"type": "Feature", "properties": {"zona": z + 1, "dose": 120 + z * 15},
                      "geometry": {"type": "Polygon", "coordinates": [anel]}})
    return json.dumps({"type": "FeatureCollection", "features": feats})


def laudo():
    amostras = [{"id": f"A{i}", "phCaCl2": round(4.5 + random.random() * 2, 2), "pMehlich": round(random.random() * 30, 2),
                 "k": round(random.random(), 3), "ca": 2.1, "mg": 0.8, "mo": 28.0, "argila": 420, "nota": "coleta 0-20 cm"}
                for i in range(150)]
    return json.dumps({"laboratorio": "Laboratório Exemplo", "amostras": amostras})


# A few documents reused, so building the file stays quick; sizes are what matter.
ZONAS = [zonas() for _ in range(8)]
LAUDOS = [laudo() for _ in range(8)]

db = sqlite3.connect(banco)
db.execute("PRAGMA foreign_keys = ON")
with db:
    produtores = []
    for i in range(max(1, n // 200)):
        pid = str(uuid.uuid4())
        produtores.append(pid)
        db.execute("INSERT INTO produtores (id, org_id, nome, criado_em) VALUES (?, ?, ?, ?)", (pid, org, f"Produtor {i}", agora))
    fazendas = []
    for i in range(max(1, n // 20)):
        fid = str(uuid.uuid4())
        fazendas.append(fid)
        db.execute("INSERT INTO fazendas (id, org_id, producer_id, nome, uf, criado_em) VALUES (?, ?, ?, ?, 'GO', ?)",
                   (fid, org, produtores[i % len(produtores)], f"Fazenda {i}", agora))
    for i in range(n):
        tid = str(uuid.uuid4())
        fazenda = fazendas[i % len(fazendas)]
        db.execute("INSERT INTO talhoes (id, org_id, farm_id, nome, area_ha, geojson, criado_em) VALUES (?, ?, ?, ?, ?, ?, ?)",
                   (tid, org, fazenda, f"Talhão {i:05d}", 10.5 + i % 90, ZONAS[i % 8][:4000], agora))
        db.execute("INSERT INTO zoneamentos (id, org_id, field_id, nome, origem, geojson, n_zonas, area_ha, criado_em, atualizado_em) "
                   "VALUES (?, ?, ?, ?, 'GRADE', ?, 5, ?, ?, ?)",
                   (str(uuid.uuid4()), org, tid, f"Zonas {i}", ZONAS[i % 8], 10.5 + i % 90, agora, agora))
        db.execute("INSERT INTO analises (id, org_id, farm_id, field_id, nome, safra, status, laudo, criado_em, atualizado_em, ordem) "
                   "VALUES (?, ?, ?, ?, ?, '2025/26', 'RASCUNHO', ?, ?, ?, ?)",
                   (str(uuid.uuid4()), org, fazenda, tid, f"Análise {i}", LAUDOS[i % 8], agora, agora, i + 1))
db.close()
