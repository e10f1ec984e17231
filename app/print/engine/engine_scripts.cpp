/*
 * Builds the JavaScript text that the print engine evaluates; nothing runs here. settle has to
 * come first for a document, since it installs the resize listener that refit triggers. pageRule
 * and rollBox take text from the caller, which scriptArg turns into arguments of the script's
 * function, and rollBox leaves elements that rollCleanUp finds again by their ids.
 */
#include "print/engine/engine_scripts.h"

#include <nlohmann/json.hpp>

namespace {

// Dumping the text as JSON gives a quoted and escaped literal, so quotes, backslashes or line
// breaks in it cannot end the string early: a"b becomes "a\"b".
QString scriptArg(const QString& text) {
    return QString::fromStdString(nlohmann::json(text.toStdString()).dump());
}

}  // namespace

namespace engine_scripts {

QString settle() {
    // Zoom is set back to 1 before measuring, or the last fit would distort the next. A page 800
    // px wide in a 412 px view gets 412 / 824 = 0.5; a narrow one stays at 1. The fit runs again
    // at the end because fonts and images can change the width.
    return QStringLiteral(R"JS((async()=>{
const fit=()=>{const pages=document.getElementsByClassName('page');const b=document.body;if(!pages.length||!b)return;
b.style.zoom='1';const pw=pages[0].getBoundingClientRect().width+24;
const vw=document.documentElement.clientWidth||innerWidth;b.style.zoom=String(Math.min(1,vw/pw))};
addEventListener('load',fit);addEventListener('resize',fit);fit();
void(document.body?document.body.offsetHeight:0);
await document.fonts.ready;
await Promise.all([...document.images].filter(i=>!i.complete).map(i=>new Promise(r=>{
i.addEventListener('load',r,{once:true});i.addEventListener('error',r,{once:true})})));
fit();return 1})())JS");
}

QString pageBox() {
    return QStringLiteral(R"JS((()=>{const p=document.getElementsByClassName('page')[0];if(!p)return null;
const r=p.getBoundingClientRect();return {w:r.width,h:r.height}})())JS");
}

QString refit() {
    return QStringLiteral(R"JS(new Promise(r=>{dispatchEvent(new Event('resize'));
requestAnimationFrame(()=>requestAnimationFrame(()=>r(1)))}))JS");
}

QString contentBottom() {
    // Element boxes are relative to the viewport, so the scroll offset turns the result into a
    // document position: bottom 300 at scroll 50 gives 350.
    return QStringLiteral(
        R"JS((()=>{let b=0;if(document.body)for(const e of document.body.getElementsByTagName('*')){
const r=e.getBoundingClientRect();if(r.height>0&&r.bottom>b)b=r.bottom}return b+scrollY})())JS");
}

QString pageRule(const QString& rule) {
    return QStringLiteral(
               R"JS(((rule)=>{let s=document.getElementById('__tdpage');if(!s){s=document.createElement('style');
s.id='__tdpage';(document.head||document.documentElement).appendChild(s)}s.textContent=rule;return 1})(%1))JS")
        .arg(scriptArg(rule));
}

QString rollBox(const QString& footer, const QString& faces, const QString& stack) {
    // An old footer is removed first, so repeated calls do not stack. Its text size is the page
    // width / 19: 304 px gives 16 px. Reading the new element's box forces a layout, which starts
    // its fonts loading before the wait for them. Without a ".page" the body is the box and no
    // footer is added.
    return QStringLiteral(R"JS((async(footer,faces,stack)=>{
const pages=document.getElementsByClassName('page');
const first=pages[0]||document.body,last=pages.length?pages[pages.length-1]:document.body;
const old=document.getElementById('__tdft');if(old)old.remove();
if(!first)return {x:0,y:0,w:0,h:0};
const r0=first.getBoundingClientRect();let end=last;
if(footer&&pages.length){
let fs=document.getElementById('__tdftfont');
if(!fs){fs=document.createElement('style');fs.id='__tdftfont';(document.head||document.documentElement).appendChild(fs)}
fs.textContent=faces;
const d=document.createElement('div');d.id='__tdft';d.textContent=footer;const f=r0.width/19;
Object.assign(d.style,{boxSizing:'border-box',width:r0.width+'px',margin:'0',padding:(f*0.6)+'px 8px',
textAlign:'center',whiteSpace:'pre-wrap',color:'#000',background:'#fff',fontSize:f+'px',lineHeight:'1.5',fontFamily:stack});
last.after(d);end=d;d.getBoundingClientRect()}
await document.fonts.ready;
const re=end.getBoundingClientRect();
return {x:r0.left+scrollX,y:r0.top+scrollY,w:r0.width,h:re.bottom-r0.top}})(%1,%2,%3))JS")
        .arg(scriptArg(footer), scriptArg(faces), scriptArg(stack));
}

QString rollCleanUp() {
    // Missing elements are skipped, so this also works after a capture without a footer.
    return QStringLiteral(
        R"JS((()=>{for(const id of ['__tdft','__tdftfont']){const e=document.getElementById(id);
if(e)e.remove()}return 1})())JS");
}

}  // namespace engine_scripts
