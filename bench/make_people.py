#!/usr/bin/env python3
"""Writes a list of people as a spreadsheet saves it, for the list benchmark of zet-cf.

Places are drawn as real lists have them: most people are born in a few large cities, then a long
tail of small comuni (a Zipf law over the comuni in force, province capitals first), a few abroad,
a few in a comune that no longer exists. Usage: make_people.py PLACES_CSV ROWS [SEED] > list.csv
"""
import csv
import random
import sys

SURNAMES = ["Rossi", "Russo", "Ferrari", "Esposito", "Bianchi", "Romano", "Colombo", "Ricci",
            "Marino", "Greco", "Bruno", "Gallo", "Conti", "De Luca", "Mancini", "Costa",
            "Giordano", "Rizzo", "Lombardi", "Moretti", "Barbieri", "Fontana", "Santoro",
            "Mariani", "Rinaldi", "Caruso", "Ferrara", "Galli", "Martini", "Leone", "Longo",
            "Gentile", "Martinelli", "Vitale", "Lombardo", "Serra", "Coppola", "De Santis",
            "D'Angelo", "Marchetti", "Parisi", "Villa", "Conte", "Ferraro", "Ferri", "Fabbri",
            "Bianco", "Marini", "Grasso", "Valentini", "Messina", "Sala", "De Angelis", "Gatti",
            "Pellegrini", "Palumbo", "Sanna", "Farina", "Rizzi", "Monti", "Cattaneo", "Morelli",
            "Amato", "Silvestri", "Mazza", "Testa", "Grassi", "Pellegrino", "Carbone", "Giuliani",
            "Benedetti", "Barone", "Rossetti", "Caputo", "Montanari", "Guerra", "Palmieri",
            "Bernardi", "Martino", "Fiore", "De Rosa", "Ferretti", "Bellini", "Basile", "Riva",
            "Donati", "Piras", "Vitali", "Battaglia", "Sartori", "Neri", "Costantini", "Milani",
            "Pagano", "Ruggiero", "Sorrentino", "D'Amico", "Orlando", "Damico", "Negri", "Cantù",
            "Nicolò", "Xu", "Ek", "O'Neill", "Dell'Acqua"]
MALE = ["Giuseppe", "Giovanni", "Antonio", "Mario", "Luigi", "Francesco", "Angelo", "Vincenzo",
        "Pietro", "Salvatore", "Carlo", "Franco", "Domenico", "Bruno", "Paolo", "Michele",
        "Giorgio", "Aldo", "Sergio", "Luciano", "Alessandro", "Andrea", "Marco", "Matteo",
        "Lorenzo", "Leonardo", "Riccardo", "Davide", "Gabriele", "Tommaso", "Nicolò", "Luca"]
FEMALE = ["Maria", "Anna", "Giuseppina", "Rosa", "Angela", "Giovanna", "Teresa", "Lucia",
          "Carmela", "Caterina", "Francesca", "Paola", "Laura", "Giulia", "Chiara", "Sara",
          "Martina", "Sofia", "Aurora", "Alice", "Ginevra", "Emma", "Giorgia", "Beatrice",
          "Elena", "Silvia", "Valentina", "Federica", "Alessia", "Ilaria", "Noemi", "Zoe"]


def main():
    places_csv, rows = sys.argv[1], int(sys.argv[2])
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 2026)
    with open(places_csv, encoding="utf-8") as f:
        places = list(csv.DictReader(f))
    in_force = [p for p in places if p["status"] == "#"]
    # A city with several postal codes carries its generic one, ending in 100: the large cities.
    big = [p for p in in_force if p["cap"].endswith("100")]
    small = [p for p in in_force if not p["cap"].endswith("100")]
    rng.shuffle(big)
    rng.shuffle(small)
    ranked = big + small
    weights = [1.0 / (rank + 1) for rank in range(len(ranked))]
    states = [p for p in places if p["status"] == "e"]
    gone = [p for p in places if p["status"] == "a"]

    out = csv.writer(sys.stdout, delimiter=";", lineterminator="\r\n")
    out.writerow(["cognome", "nome", "data_nascita", "sesso", "comune", "provincia", "matricola"])
    chosen = rng.choices(ranked, weights=weights, k=rows)
    for n in range(rows):
        roll = rng.random()
        place = chosen[n]
        if roll < 0.03:
            place = rng.choice(states)
        elif roll < 0.04:
            place = rng.choice(gone)
        female = rng.random() < 0.5
        year = rng.randint(1930, 2010)
        month = rng.randint(1, 12)
        day = rng.randint(1, 28)
        form = rng.random()
        if form < 0.7:
            date = f"{day:02d}/{month:02d}/{year}"
        elif form < 0.9:
            date = f"{day:02d}/{month:02d}/{year % 100:02d}"
        else:
            date = f"{year}-{month:02d}-{day:02d}"
        comune = place["name"].title() if rng.random() < 0.8 else place["name"]
        province = place["province"] if rng.random() < 0.5 else ""
        out.writerow([rng.choice(SURNAMES), rng.choice(FEMALE if female else MALE), date,
                      "F" if female else "M", comune, province, f"M{n:07d}"])


if __name__ == "__main__":
    main()
