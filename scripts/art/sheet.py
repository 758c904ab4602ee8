import os,sys
SP="/work/wt-h5/assets/sprites"
rows=[l.split() for l in open(SP+"/manifest.txt") if l.strip() and not l.startswith("#")]
bgs=[r for r in rows if int(r[1])<200]; rest=[r for r in rows if int(r[1])>=200]
def files(r):
    n=int(r[6]); return [f"png/{r[0]}.png"] if n==1 else [f"png/{r[0]}_{i}.png" for i in range(n)]
mode=sys.argv[1]
out=[]
if mode=="bg":
    # each background tiled 2x2 in a 256 box (or 512 for 256 tiles scaled? no: show 256x256 window)
    x=y=0; W=1040
    for r in bgs:
        w,h=int(r[2]),int(r[3]); f=files(r)[0]
        out.append(f'<g transform="translate({x} {y})"><clipPath id="c{r[1]}"><rect width="256" height="192"/></clipPath><g clip-path="url(#c{r[1]})">')
        for i in range(0,256,w):
            for j in range(0,192,h): out.append(f'<image href="{f}" x="{i}" y="{j}" width="{w}" height="{h}"/>')
        out.append('</g></g>')
        x+=260
        if x+256>W: x=0;y+=196
    H=y+200
else:
    tints=[None,(255,255,255),(235,64,64),(64,192,64),(64,128,255),(255,192,0),(192,64,255)]
    x=4;y=4;W=1300;rowh=0
    for r in rest:
        w,h=int(r[2]),int(r[3])
        for fi,f in enumerate(files(r)):
            for ti,t in enumerate(tints if mode=="tint" else [None]):
                if mode=="tint" and ti==0: continue
                bgc = "#7d8896" if mode=="dark" else "#f0f0f0"
                out.append(f'<rect x="{x-2}" y="{y-2}" width="{w+4}" height="{h+4}" fill="{bgc}"/>')
                if t:
                    out.append(f'<filter id="t{len(out)}"><feColorMatrix type="matrix" values="{t[0]/255} 0 0 0 0 0 {t[1]/255} 0 0 0 0 0 {t[2]/255} 0 0 0 0 0 1 0"/></filter>')
                    out.append(f'<image href="{f}" x="{x}" y="{y}" width="{w}" height="{h}" filter="url(#t{len(out)-1})"/>')
                else:
                    out.append(f'<image href="{f}" x="{x}" y="{y}" width="{w}" height="{h}"/>')
                x+=w+8; rowh=max(rowh,h)
                if x>W-250: x=4;y+=rowh+8;rowh=0
    H=y+rowh+10
print(f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}"><rect width="100%" height="100%" fill="#c8ccd2"/>'+"".join(out)+'</svg>')
