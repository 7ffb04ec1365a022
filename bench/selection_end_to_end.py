#!/usr/bin/env python3
"""The selection of all customers end to end through the shipped programs.

For each N on the command line: the real erpserver with N customers in its own
database (a copy of the demo folder, whose standard command page gets an
Autostart folder running "KUNDE ALLE": the selection flagged to search for all
as it opens) and the real winvyx (offscreen), logged in automatically. The
client's own trace (file 55, time stamps 96, the selection's timing 371) gives
the time from the search's start to the first rows shown and to all rows
loaded; at those lines the client's processor time (every thread), its
resident memory and the server's processor time are read from /proc. One
warm-up run and three measured runs per N; the table gives min / median.
Run from anywhere after building winvyx and erpserver in build/; give the
benchmark cores of its own with taskset when other work runs.
"""
import os, sys, subprocess, time, shutil, glob, statistics, signal
S=os.path.dirname(os.path.dirname(os.path.abspath(__file__))); B=os.environ.get('WINVYX_BUILD_DIR', os.path.join(S, 'build'))
def cpu(pid):
    ns=0
    for t in glob.glob(f'/proc/{pid}/task/*/schedstat'):
        try: ns+=int(open(t).read().split()[0])
        except Exception: pass
    return ns/1e6
def rss(pid):
    for l in open(f'/proc/{pid}/status'):
        if l.startswith('VmRSS:'): return int(l.split()[1])/1024
def stamp(l):
    h,m,s=l[1:13].split(':'); return (int(h)*3600+int(m)*60+float(s))*1000
def server(n, root):
    srv=f'{root}/srv'; shutil.copytree(f'{S}/data/demo', srv)
    for f in ('users','erp.sqlite'):
        if os.path.exists(f'{srv}/{f}'): os.remove(f'{srv}/{f}')
    for f in ('w32lay/standard.acm','w32lay/E/standard.acm'):
        open(f'{srv}/{f}','ab').write('TREENODE TEXT "Autostart";\n   ITEM TEXT "All customers" DATA "KUNDE ALLE";\nEND\n'.encode('utf-16-le'))
    subprocess.run([f'{B}/tools/erpserver/erpserver','--add-user',f'{srv}/users','demo'],input=b'Start-Kennwort-1\n',check=True,stdout=subprocess.DEVNULL)
    p=subprocess.Popen([f'{B}/tools/erpserver/erpserver','--folder',srv,'--port','0','--database',f'{srv}/r.sqlite','--customers',str(n)],stdout=subprocess.PIPE,stderr=open(f'{root}/srv.err','w'))
    port=int(p.stdout.readline()); return p, port, f'{srv}/client'
def client(root, port, cdir, i, srvpid, wrap=None):
    R=f'{root}/cl{i}'; 
    for d in ('data','home','tmp','local','reg'): os.makedirs(f'{R}/{d}')
    for f in ('msg.dat','messages.dic'): shutil.copy(f'{B}/data/{f}', f'{R}/data/')
    shutil.copytree(f'{S}/data/client', R, dirs_exist_ok=True)
    open(f'{R}/vozugui.ini','w').write(f'[servers]\ndefault=Demo\n1=Demo; 127.0.0.1; {port}; 0; {cdir}\n')
    env=dict(os.environ, HOME=f'{R}/home', XDG_CONFIG_HOME=f'{R}/home/.config', XDG_DATA_HOME=f'{R}/home/.local/share', XDG_CACHE_HOME=f'{R}/home/.cache', XDG_RUNTIME_DIR=f'{R}/tmp', TMPDIR=f'{R}/tmp', WINVYX_REGISTRY_DIR=f'{R}/reg', QT_QPA_PLATFORM='offscreen')
    cmd=(wrap or [])+[f'{B}/app/winvyx','-ini',f'{R}/vozugui.ini','-dir',R,'-localdata',f'{R}/local','-errorlog',f'{R}/error.log','-username','demo','-password','Start-Kennwort-1','-flag','55','-flag','96','-flag','371']
    p=subprocess.Popen(cmd,cwd=R,env=env,stdout=subprocess.DEVNULL,stderr=subprocess.DEVNULL)
    pid=p.pid
    tr=f'{R}/testaus.txt'; f=None; buf=b''; st=fi=en=None; t0=time.time()
    while en is None and time.time()-t0<120 and p.poll() is None:
        time.sleep(0.001)
        if f is None:
            if not os.path.exists(tr): continue
            f=open(tr,'rb')
        buf+=f.read()
        txt=buf[:len(buf)//2*2].decode('utf-16-le',errors='replace')
        for l in txt.split('\n')[:-1] if '\n' in txt else []:
            if st is None and 'search started:' in l:
                c0=cpu(pid); r0=rss(pid); s0=cpu(srvpid); st=stamp(l)
            elif st is not None and fi is None and 'first rows shown:' in l: fi=stamp(l)
            elif st is not None and 'search finished:' in l:
                c1=cpu(pid); r1=rss(pid); s1=cpu(srvpid); en=stamp(l); break
        if '\n' in txt:
            # The unfinished last line waits for the rest of its bytes.
            buf=txt.rsplit('\n',1)[1].encode('utf-16-le')+buf[len(buf)//2*2:]
    if wrap:
        # A wrapping profiler ends on SIGINT, writes its data and ends the client.
        p.send_signal(signal.SIGINT); p.wait()
    else:
        p.kill(); p.wait()
    if en is None: return None
    return dict(first=fi-st, all=en-st, cpu=c1-c0, mem=r1-r0, srv=s1-s0)
if __name__=='__main__':
    import tempfile
    res={}
    for n in [int(a) for a in sys.argv[1:]]:
        root=tempfile.mkdtemp(prefix='e2e'); sp,port,cdir=server(n,root)
        client(root,port,cdir,0,sp.pid)
        runs=[client(root,port,cdir,i,sp.pid) for i in range(1,4)]
        sp.kill(); sp.wait(); shutil.rmtree(root)
        print(n, runs, flush=True); res[n]=runs
    for n,runs in res.items():
        runs=[r for r in runs if r]
        def mm(k): v=[r[k] for r in runs]; return f'{min(v):8.1f} / {statistics.median(v):8.1f}'
        print(f'{n:7d} first rows ms {mm("first")}  all rows ms {mm("all")}  client cpu ms {mm("cpu")}  '
              f'client +RSS MB {mm("mem")}  server cpu ms {mm("srv")}')
    meds={n:{k:statistics.median([r[k] for r in runs if r]) for k in ('all','cpu','mem')} for n,runs in res.items() if any(runs)}
    for n in meds:
        if n//10 in meds:
            a,b=meds[n//10],meds[n]
            print(f'growth {n//10} -> {n} (medians): all rows {b["all"]/a["all"]:.1f}x, client cpu {b["cpu"]/a["cpu"]:.1f}x, memory {b["mem"]/a["mem"]:.1f}x')
    if 100000 in meds:
        m=meds[100000]
        print(f'100,000 customers (medians): all rows {m["all"]:.0f} ms (goal <= 500 ms), client cpu {m["cpu"]:.0f} ms (goal <= 250 ms), memory +{m["mem"]:.1f} MB (goal <= 20 MB)')
