"""Many result files made from one real result: each a machine of one of eighteen processor
models (CPUID vendor, family, model and brand; a clock and a speed in cycles of its own),
its samples the real run's scaled to that machine. Used by check-collection.py and by the
merge benchmark (bench/merge-scale.py)."""
import copy
import json
import os
import random

# vendor, family, model, brand, MHz, cycles per iteration against the real run's.
MODELS = [
    ("AuthenticAMD", 5, 8, "AMD-K6(tm) 3D processor", 450, 1.8),
    ("AuthenticAMD", 5, 9, "AMD-K6(tm) 3D+ Processor", 450, 1.75),
    ("AuthenticAMD", 5, 13, "AMD-K6(tm)-III Processor", 500, 1.72),
    ("AuthenticAMD", 6, 1, "AMD-K7(tm) Processor", 600, 1.3),
    ("AuthenticAMD", 6, 2, "AMD Athlon(tm) Processor", 800, 1.28),
    ("AuthenticAMD", 6, 3, "AMD Duron(tm) Processor", 700, 1.33),
    ("AuthenticAMD", 6, 4, "AMD Athlon(tm) Processor", 1200, 1.25),
    ("AuthenticAMD", 6, 6, "AMD Athlon(tm) XP 1800+", 1533, 1.22),
    ("AuthenticAMD", 6, 8, "AMD Athlon(tm) XP 2200+", 1800, 1.21),
    ("AuthenticAMD", 6, 10, "AMD Athlon(tm) XP 2800+", 2083, 1.2),
    ("AuthenticAMD", 15, 4, "AMD Athlon(tm) 64 Processor 3200+", 2000, 1.1),
    ("GenuineIntel", 5, 4, "", 233, 2.4),
    ("GenuineIntel", 6, 5, "", 400, 1.6),
    ("GenuineIntel", 6, 7, "", 550, 1.58),
    ("GenuineIntel", 6, 8, "", 933, 1.55),
    ("GenuineIntel", 6, 11, "Intel(R) Pentium(R) III CPU 1266MHz", 1266, 1.5),
    ("GenuineIntel", 15, 2, "Intel(R) Pentium(R) 4 CPU 2.40GHz", 2400, 2.1),
    ("CentaurHauls", 6, 7, "VIA Samuel 2", 600, 2.6),
]


def median(values):
    s = sorted(values)
    n = len(s)
    return s[n // 2] if n % 2 else (s[n // 2 - 1] + s[n // 2]) / 2


def digits(x):
    return float("%.10g" % x)


def restate(r):
    """A result made to agree with its own samples, as the suite checks when it reads a
    file: each measure's median, min and max from its samples, the figures per iteration
    from those."""
    for key in ("seconds", "processor_seconds", "tsc_ticks", "cycles"):
        m = r.get(key)
        if m and m.get("samples"):
            m.update(median=median(m["samples"]), min=min(m["samples"]), max=max(m["samples"]))
            m.pop("mad", None)
            m.pop("relative_mad", None)
    per = 1.0 / r["iterations"]
    r["ns_per_iteration"] = 1e9 * r["seconds"]["median"] * per
    for key, figure in (("tsc_ticks", "tsc_ticks_per_iteration"), ("cycles", "cycles_per_iteration")):
        if (r.get(key) or {}).get("samples"):
            r[figure] = r[key]["median"] * per


def machine_result(real, index, model, rng, with_cycles):
    """The real result as machine `index` of `model` would have measured it: its core
    cycles the real run's times the model's factor (and a few per cent of its own), its
    times those cycles at its clock. One stepping for every model, as some models (the C3
    of family 6 model 7) are named by their stepping."""
    vendor, family, number, brand, mhz, factor = model
    factor *= 1 + rng.uniform(-0.03, 0.03)
    hz = mhz * 1e6 * (1 + rng.uniform(-0.02, 0.02))
    doc = copy.deepcopy(real)
    m = doc["machine"]
    m.update(label="machine %d" % (index + 1), processor=brand or "%s family %d model %d" % (vendor, family, number),
             vendor=vendor, tsc_hz=hz,
             cpuid={"vendor": vendor, "family": family, "model": number, "stepping": 2,
                    "brand": brand or None})
    if with_cycles:
        m["core_clock"] = dict(m.get("core_clock") or {}, hz=hz, mhz=round(hz / 1e6, 1), min_hz=hz * 0.999,
                               max_hz=hz * 1.001, core_clock_to_counter=1.0, counter_counts_core_cycles=True)
    else:
        m.pop("core_clock", None)
    for r in doc["results"]:
        if not r.get("available"):
            continue
        cycles = r["cycles"]["samples"]
        # Ten significant digits, as the suite writes its samples.
        own = [digits(factor * c * (1 + rng.uniform(-0.005, 0.005))) for c in cycles]
        r["cycles"] = {"samples": own}
        r["seconds"] = {"samples": [digits(c / hz * 1.001) for c in own]}
        r["processor_seconds"] = {"samples": [digits(c / hz) for c in own]}
        r["tsc_ticks"] = {"samples": list(own)}
        if not with_cycles:
            del r["cycles"]
            r.pop("cycles_per_iteration", None)
        restate(r)
    return doc


def make_collection(real_path, folder, count, seed=1, without_cycles_every=0, duplicates=0):
    """`count` result files in `folder` (r00001.json, ...), machine i of model i mod 18;
    every `without_cycles_every`-th one without core cycles (as an earlier version wrote
    it); the last `duplicates` files copies of the first ones. Returns the file names and
    each one's model index (None for a copy)."""
    with open(real_path, encoding="utf-8") as f:
        real = json.load(f)
    rng = random.Random(seed)
    names, models = [], []
    for i in range(count):
        name = "r%05d.json" % (i + 1)
        path = os.path.join(folder, name)
        if i >= count - duplicates:
            with open(os.path.join(folder, names[i - (count - duplicates)]), "rb") as src:
                data = src.read()
            with open(path, "wb") as f:
                f.write(data)
            models.append(None)
        else:
            with_cycles = not (without_cycles_every and i % without_cycles_every == without_cycles_every - 1)
            doc = machine_result(real, i, MODELS[i % len(MODELS)], rng, with_cycles)
            with open(path, "w", encoding="utf-8") as f:
                json.dump(doc, f, indent=1)
            models.append(i % len(MODELS))
        names.append(name)
    return names, models
